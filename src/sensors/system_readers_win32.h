// Factories of the Win32 system readers (Windows builds only).
#pragma once

#include "sensors/cpu/readers.h"
#include "sensors/memory.h"
#include "sensors/monitors/monitor_rates.h"
#include "sensors/network/interface_table.h"
#include "sensors/network/network.h"
#include "sensors/power/power.h"
#include "sensors/uptime/uptime.h"

#include <memory>

namespace vorix::sensors::win32 {

std::unique_ptr<cpu::ProcessorReader> make_processor_reader();
std::unique_ptr<MemoryReader> make_memory_reader();
// The interface table source, and the collector's reader over it.
std::unique_ptr<network::InterfaceTableSource> make_interface_table_source();
std::unique_ptr<network::InterfaceReader> make_interface_reader();
std::unique_ptr<network::EchoSender> make_echo_sender();
std::unique_ptr<uptime::TickSource> make_tick_source();
std::unique_ptr<power::PowerStatusReader> make_power_status_reader();
std::unique_ptr<monitors::DisplayReader> make_display_reader();

}  // namespace vorix::sensors::win32
