#include "platform/windows/single_instance.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/log_lines.h"

using namespace vorix::platform::windows::single_instance;
using vorix::log::Level;

namespace {

// Scripted CreateMutexW: answers from the list, repeating the last answer once it runs out.
struct FakeMutex {
    std::vector<MutexCreate> script;
    std::uint32_t error_for_failure = 87;
    int creates = 0;
    std::vector<NativeHandle> closed;
    std::vector<std::chrono::milliseconds> sleeps;

    MutexApi api() {
        MutexApi a;
        a.create = [this] {
            const MutexCreate s = script[std::min<std::size_t>(creates, script.size() - 1)];
            const NativeHandle h = 0x100 + static_cast<NativeHandle>(creates++);
            switch (s) {
                case MutexCreate::Created: return CreateMutexResult{s, h, 0};
                case MutexCreate::AlreadyExists: return CreateMutexResult{s, h, 183};
                case MutexCreate::AccessDenied: return CreateMutexResult{s, 0, 5};
                case MutexCreate::Failed: break;
            }
            return CreateMutexResult{s, 0, error_for_failure};
        };
        a.close = [this](NativeHandle h) { closed.push_back(h); };
        a.sleep = [this](std::chrono::milliseconds d) { sleeps.push_back(d); };
        a.describe_error = [](std::uint32_t code) { return "system text " + std::to_string(code); };
        return a;
    }
};

constexpr auto C = MutexCreate::Created;
constexpr auto E = MutexCreate::AlreadyExists;
constexpr auto D = MutexCreate::AccessDenied;
constexpr auto F = MutexCreate::Failed;

const char* kAlreadyRunning = "Another instance of Zeph_Widget is already running (ERROR_ALREADY_EXISTS).";
const char* kDenied =
    "Access denied when acquiring mutex. An instance is likely running with different privileges: system text 5";

}  // namespace

TEST(SingleInstance, RetryRuleAndLogLines) {
    struct Case {
        const char* what;
        bool elevated;
        std::vector<MutexCreate> script;
        bool acquired;
        int attempts;
        Level level;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"first start", false, {C}, true, 1, Level::Info, "Successfully acquired single instance mutex (attempt 1/1)"},
        {"second start gives way at once", false, {E}, false, 1, Level::Warn, kAlreadyRunning},
        {"denied without --elevated: one try", false, {D}, false, 1, Level::Warn, kDenied},
        {"elevated copy waits for the ending copy", true, {E, E, E, E, E, E, E, E, E, E, C}, true, 11, Level::Info,
         "Successfully acquired single instance mutex (attempt 11/40)"},
        {"elevated copy gives way after 40 tries", true, {E}, false, 40, Level::Warn, kAlreadyRunning},
        {"elevated copy keeps trying while denied", true, {D}, false, 40, Level::Warn, kDenied},
        {"denied then exists then free", true, {D, E, C}, true, 3, Level::Info,
         "Successfully acquired single instance mutex (attempt 3/40)"},
        {"other failure is never retried", true, {F}, false, 1, Level::Warn, "Failed to create mutex: system text 87"},
        {"last try's answer decides the warning", true, {E, E, D}, false, 40, Level::Warn, kDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMutex fake{c.script};
        vorix::testing::LogLines log;
        auto [acquired, guard] = SingleInstanceGuard::acquire_with(c.elevated, fake.api());
        EXPECT_EQ(acquired, c.acquired);
        EXPECT_EQ(guard.has_value(), c.acquired);
        EXPECT_EQ(fake.creates, c.attempts);
        EXPECT_EQ(fake.sleeps, std::vector<std::chrono::milliseconds>(c.attempts - 1, std::chrono::milliseconds(50)));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, c.level);
        EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::platform::windows::single_instance");
        EXPECT_EQ(log.lines()[0].message, c.message);

        // Every handle that opened another instance's mutex is closed; the acquired one is kept.
        std::vector<NativeHandle> foreign;
        for (int i = 0; i < fake.creates; ++i)
            if (c.script[std::min<std::size_t>(i, c.script.size() - 1)] == E) foreign.push_back(0x100 + i);
        EXPECT_EQ(fake.closed, foreign);
        if (guard) {
            EXPECT_EQ(guard->handle(), 0x100u + c.attempts - 1);
            guard.reset();
            EXPECT_EQ(fake.closed.back(), 0x100u + c.attempts - 1);
        }
    }
}

TEST(SingleInstance, ClassifiesWhatCreateMutexReturned) {
    struct Case {
        NativeHandle handle;
        std::uint32_t error;
        MutexCreate status;
    };
    const Case cases[] = {
        {0x44, 0, C},   {0x44, 183, E}, {0x44, 5, C},           {0, 5, D},
        {0, 87, F},     {0, 183, F},    {kInvalidHandle, 5, D}, {kInvalidHandle, 183, F},
    };
    for (const auto& c : cases) {
        const auto r = classify_create_mutex(c.handle, c.error);
        EXPECT_EQ(r.status, c.status) << c.handle << " " << c.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.handle, (c.status == C || c.status == E) ? c.handle : 0);
    }
}

TEST(SingleInstance, GuardClosesItsHandleExactlyOnce) {
    std::vector<NativeHandle> closed;
    auto close = [&](NativeHandle h) { closed.push_back(h); };
    {
        SingleInstanceGuard nothing(0, close);
        SingleInstanceGuard invalid(kInvalidHandle, close);
    }
    EXPECT_TRUE(closed.empty());

    {
        SingleInstanceGuard a(0x10, close);
        SingleInstanceGuard b(std::move(a));
        EXPECT_EQ(a.handle(), 0u);
        b.drop();
        EXPECT_EQ(b.handle(), 0u);
        b.drop();
    }
    EXPECT_EQ(closed, std::vector<NativeHandle>{0x10});

    closed.clear();
    {
        SingleInstanceGuard a(0x20, close);
        SingleInstanceGuard b(0x30, close);
        b = std::move(a);  // b's own handle goes first
        EXPECT_EQ(closed, std::vector<NativeHandle>{0x30});
    }
    EXPECT_EQ(closed, (std::vector<NativeHandle>{0x30, 0x20}));
}
