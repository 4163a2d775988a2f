/*
 * Checks that secrets are blanked wherever they stand in a log line, be it a bearer header, a
 * query parameter or a JSON field.
 */
#include "core/base/log_handler.h"

#include <gtest/gtest.h>

TEST(RedactSecrets, LinesLoseTokensPasswordsAndKeys) {
    // Only the secret itself goes: "&w=2" after the token and the email before the password stay,
    // and lines without a secret come back unchanged.
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"Authorization: Bearer qa_abc.def-123", "Authorization: Bearer <redacted>"},
        {"GET /api/media/x.jpg?token=qa_secret&w=2", "GET /api/media/x.jpg?token=<redacted>&w=2"},
        {R"({"accessToken":"qa_1","refreshToken":"qr_2"})",
         R"({"accessToken":"<redacted>","refreshToken":"<redacted>"})"},
        {R"(login {"email":"a@b.c","password":"hunter2"})",
         R"(login {"email":"a@b.c","password":"<redacted>"})"},
        {"socket connected", "socket connected"},
        {"LocalDb loadMessages failed: disk I/O error",
         "LocalDb loadMessages failed: disk I/O error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected))
            << c.line;
}
