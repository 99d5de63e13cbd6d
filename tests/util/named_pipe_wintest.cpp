#include "util/named_pipe_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace util = vorix::util;

namespace {

std::vector<unsigned char> current_user_sid() {
    util::KernelHandle token;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    EXPECT_TRUE(GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed));
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

}  // namespace

TEST(NamedPipeAccess, OnlyThisUserAndWhenAskedTheAdministrators) {
    const auto user = current_user_sid();
    unsigned char administrators[SECURITY_MAX_SID_SIZE];
    DWORD administrators_size = sizeof(administrators);
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &administrators_size));

    for (const bool with_administrators : {false, true}) {
        SCOPED_TRACE(with_administrators);
        std::string error;
        const util::LocalMemory<> descriptor = util::pipe_security_descriptor(with_administrators, error);
        ASSERT_TRUE(descriptor) << error;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.get(), &control, &revision));
        EXPECT_TRUE(control & SE_DACL_PROTECTED);  // nothing inherited from the pipe namespace
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted));
        ASSERT_TRUE(present && dacl);
        ACL_SIZE_INFORMATION size{};
        ASSERT_TRUE(GetAclInformation(dacl, &size, sizeof(size), AclSizeInformation));
        ASSERT_EQ(size.AceCount, with_administrators ? 2u : 1u);
        for (DWORD i = 0; i < size.AceCount; ++i) {
            void* entry = nullptr;
            ASSERT_TRUE(GetAce(dacl, i, &entry));
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
            const PSID sid = &allowed->SidStart;
            EXPECT_TRUE(EqualSid(sid, i == 0 ? const_cast<unsigned char*>(user.data()) : administrators));
        }
    }
}

TEST(NamedPipeNames, LocalAndNewEachTime) {
    std::string error;
    const std::wstring first = util::random_pipe_name(L"vorix-test", error);
    const std::wstring second = util::random_pipe_name(L"vorix-test", error);
    const std::wstring prefix = L"\\\\.\\pipe\\vorix-test-";
    ASSERT_EQ(first.size(), prefix.size() + 32) << error;
    EXPECT_EQ(first.substr(0, prefix.size()), prefix);
    EXPECT_EQ(first.find_first_not_of(L"0123456789abcdef", prefix.size()), std::wstring::npos);
    EXPECT_NE(first, second);
}
