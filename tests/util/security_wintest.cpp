// Descriptors from SDDL and access lists replaced through a handle, on Wine's security objects.
#include <windows.h>
#include <aclapi.h>

#include "util/handle_win32.h"
#include "util/process_runner.h"
#include "util/security_win32.h"
#include "util/utf16_win32.h"

#include <gtest/gtest.h>

namespace vorix::util {
namespace {

// The one mandatory label of a descriptor's SACL: (level RID, policy mask).
std::optional<std::pair<DWORD, DWORD>> label_of(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL sacl = nullptr;
    if (!GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted) || !present || sacl == nullptr)
        return std::nullopt;
    if (sacl->AceCount != 1) return std::nullopt;
    void* ace = nullptr;
    if (!GetAce(sacl, 0, &ace)) return std::nullopt;
    auto* label = static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace);
    if (label->Header.AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE) return std::nullopt;
    PSID sid = &label->SidStart;
    return std::pair<DWORD, DWORD>{*GetSidSubAuthority(sid, 0), label->Mask};
}

TEST(Security, ElevatedOutputPipesCarryAHighNoWriteUpLabel) {
    std::string error;
    const std::optional<std::wstring> user = current_user_sid_text(error);
    ASSERT_TRUE(user) << error;

    const LocalMemory<> elevated = security_descriptor_from_sddl(widen(output_pipe_sddl(narrow(*user), true)), error);
    ASSERT_TRUE(elevated) << error;
    EXPECT_EQ(label_of(elevated.get()),
              (std::pair<DWORD, DWORD>{SECURITY_MANDATORY_HIGH_RID, SYSTEM_MANDATORY_LABEL_NO_WRITE_UP}));

    const LocalMemory<> standard = security_descriptor_from_sddl(widen(output_pipe_sddl(narrow(*user), false)), error);
    ASSERT_TRUE(standard) << error;
    EXPECT_EQ(label_of(standard.get()), std::nullopt);

    EXPECT_FALSE(security_descriptor_from_sddl(L"D:(nonsense", error));
    EXPECT_EQ(error.rfind("ConvertStringSecurityDescriptorToSecurityDescriptorW failed: WIN32_ERROR(", 0), 0u) << error;
}

// The driver's device is narrowed this way; an event stands in for it here.
TEST(Security, AccessListIsReplacedByAdministratorsOnly) {
    const KernelHandle object(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(object);
    EXPECT_EQ(replace_access_list(object.get(), kAdministratorsOnlySddl), std::nullopt);

    PACL dacl = nullptr;
    LocalMemory<> descriptor;
    ASSERT_EQ(GetSecurityInfo(object.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, descriptor.put()),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 2);
    const WELL_KNOWN_SID_TYPE expected[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
    for (DWORD i = 0; i < 2; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_TRUE(IsWellKnownSid(&allowed->SidStart, expected[i])) << i;
    }

    // A handle without WRITE_DAC cannot change it: the failure comes back as text.
    HANDLE reopened = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), object.get(), GetCurrentProcess(), &reopened, SYNCHRONIZE, FALSE,
                                0));
    const KernelHandle limited(reopened);
    const std::optional<std::string> refused = replace_access_list(limited.get(), kAdministratorsOnlySddl);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, "SetSecurityInfo failed: WIN32_ERROR(5)");
}

}  // namespace
}  // namespace vorix::util
