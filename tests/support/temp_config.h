// A config.toml in a private temporary folder, and ConfigStores over it (the system's file
// operations with the executable's folder pointed there; no per-user legacy folder).
#pragma once

#include "config/persistence.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vorix::testing {

class TempConfigDir {
public:
    TempConfigDir() {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("vorix_app_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
                std::to_string(counter++));
        std::filesystem::create_directories(dir_);
    }
    ~TempConfigDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempConfigDir(const TempConfigDir&) = delete;
    TempConfigDir& operator=(const TempConfigDir&) = delete;

    std::filesystem::path file() const { return dir_ / "config.toml"; }
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::optional<std::string> read() const {
        std::ifstream in(file(), std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    config::persistence::ConfigStore store() const {
        auto env = config::persistence::system_environment();
        env.executable_path = [dir = dir_] { return std::optional(dir / "vorix_system_monitor.exe"); };
        env.current_dir = [dir = dir_] { return std::optional(dir); };
        env.roaming_app_data = [] { return std::optional<std::filesystem::path>(); };
        env.local_app_data = [] { return std::optional<std::filesystem::path>(); };
        return config::persistence::ConfigStore(env);
    }

private:
    std::filesystem::path dir_;
};

}  // namespace vorix::testing
