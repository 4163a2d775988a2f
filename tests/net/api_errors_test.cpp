/*
 * Pins how failures become user-facing text and retry decisions. One table runs each failure
 * through both the general and the send wording, and the tests after it cover paused requests and
 * exceptions that aren't API errors. The transient checks come in three forms, for API errors, for
 * bare message text and for uploads, and they differ on purpose: a 503 is worth retrying for an
 * upload but is no network error. The classifiers also take an exception_ptr in places, where the
 * result must not depend on how the failure was handed over.
 */
#include "core/net/api_errors.h"

#include "qt_printers.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The expected lines are spelled out here and not read from the code under test, so a change of
// wording fails these tests.
const QString kTooLong = QStringLiteral("That took too long — please try again.");
const QString kUnreachable =
    QStringLiteral("Can't reach the server. Check your connection or try again in a moment.");
const QString kOfflineTls = QStringLiteral(
    "Can't reach the server right now. You might be offline — your saved messages are still "
    "here.");
const QString kCouldNotComplete = QStringLiteral("Couldn't complete that — please try again.");
const QString kSomethingWrong = QStringLiteral("Something went wrong. Please try again.");
const QString kOfflineSend = QStringLiteral("You're offline — message not sent.");
const QString kSendTimedOut =
    QStringLiteral("Send timed out — check if the message already appeared.");

// A left-out body is undefined, meaning no body, while {} in its place gives JSON null. Cases that
// need a message pass {} for both status and body to reach the last parameter.
ApiError makeError(ApiErrorKind kind, std::optional<int> status = std::nullopt,
                   QJsonValue body = QJsonValue::Undefined, QString message = {}) {
    ApiError error(kind, "GET", QStringLiteral("/api/things"), {});
    error.statusCode = status;
    error.responseData = body;
    error.message = std::move(message);
    return error;
}

struct TextCase {
    // Becomes part of the generated test's name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* name;
    ApiError error;
    QString apiText;
    QString sendText;
};

// The test framework finds this overload through the argument's type and prints the case name
// instead of raw bytes when a check fails.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorTexts, GiveTheLineForTheCause) {
    const TextCase& c = GetParam();
    EXPECT_EQ(apiErrorMessage(c.error), c.apiText);
    EXPECT_EQ(sendErrorMessage(c.error), c.sendText);
    // The same error inside an exception_ptr must give the same line, so a catch-all handler
    // needn't unpack it first.
    EXPECT_EQ(apiErrorMessage(std::make_exception_ptr(c.error)), c.apiText);
}

// Text under "error" in the body wins over the kind, even for a receive timeout and even when it
// is empty; the number 42 is no text and is passed over. An answer with a status but no such text
// gives the could-not-complete line. Without a status the kind decides, and a message that
// mentions a handshake, TLS or a certificate, in any letter case, selects the offline wording. The
// send text differs just for the connection failures.
INSTANTIATE_TEST_SUITE_P(
    Causes, ErrorTexts,
    ::testing::Values(
        TextCase{"serverErrorText",
                 makeError(ApiErrorKind::badResponse, 403,
                           QJsonObject{{"error", "Only admins can do that"}}),
                 "Only admins can do that", "Only admins can do that"},
        TextCase{"emptyServerErrorText",
                 makeError(ApiErrorKind::badResponse, 400, QJsonObject{{"error", ""}}), "", ""},
        TextCase{"nonStringErrorMember",
                 makeError(ApiErrorKind::badResponse, 400, QJsonObject{{"error", 42}}),
                 kCouldNotComplete, kCouldNotComplete},
        TextCase{"notFoundWithoutError", makeError(ApiErrorKind::badResponse, 404),
                 kCouldNotComplete, kCouldNotComplete},
        TextCase{"textBody",
                 makeError(ApiErrorKind::badResponse, 500, QJsonValue(QStringLiteral("oops"))),
                 kCouldNotComplete, kCouldNotComplete},
        TextCase{"receiveTimeout", makeError(ApiErrorKind::receiveTimeout), kTooLong, kTooLong},
        TextCase{"sendTimeout", makeError(ApiErrorKind::sendTimeout), kTooLong, kTooLong},
        TextCase{"connectionRefused",
                 makeError(ApiErrorKind::connectionError, {}, {}, "Connection refused"),
                 kUnreachable, kOfflineSend},
        TextCase{"connectionTimeout", makeError(ApiErrorKind::connectionTimeout), kUnreachable,
                 kOfflineSend},
        TextCase{"unknownWithoutMessage", makeError(ApiErrorKind::unknown), kUnreachable,
                 kOfflineSend},
        TextCase{
            "tlsHandshake",
            makeError(ApiErrorKind::connectionError, {}, {}, "SSL Handshake failed: bad record"),
            kOfflineTls, kOfflineSend},
        TextCase{"tlsWord", makeError(ApiErrorKind::unknown, {}, {}, "TLS alert"), kOfflineTls,
                 kOfflineSend},
        TextCase{"certificate",
                 makeError(ApiErrorKind::connectionTimeout, {}, {}, "bad CERTIFICATE"), kOfflineTls,
                 kOfflineSend},
        TextCase{"cancelWithoutResponse", makeError(ApiErrorKind::cancel), kSomethingWrong,
                 kSomethingWrong},
        TextCase{"badResponseWithoutStatus", makeError(ApiErrorKind::badResponse), kSomethingWrong,
                 kSomethingWrong},
        TextCase{"serverTextComesBeforeKind",
                 makeError(ApiErrorKind::receiveTimeout, 504, QJsonObject{{"error", "Gateway"}}),
                 "Gateway", "Gateway"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorTexts, PausedNetworkReadsAsUnreachable) {
    ApiError paused(ApiErrorKind::connectionError, "GET", "/api/x", {{"pausedReject", true}});
    // The inner error must not change the wording: the user sees the usual unreachable line, not
    // the internal phrase.
    paused.innerError = QStringLiteral("Network paused");
    EXPECT_EQ(apiErrorMessage(paused), kUnreachable);
    EXPECT_EQ(sendErrorMessage(paused), kOfflineSend);
}

TEST(ErrorTexts, OtherFailuresGiveTheGeneralLine) {
    // The exception's own text is internal, so it is replaced by the general line.
    EXPECT_EQ(apiErrorMessage(std::runtime_error("Invalid encrypted blob")), kSomethingWrong);
    EXPECT_EQ(apiErrorMessage(TimeLimitError()), kSomethingWrong);
    EXPECT_EQ(apiErrorMessage(std::make_exception_ptr(42)), kSomethingWrong);
    // An empty exception_ptr can't be rethrown, as that is undefined behaviour, so it has to be
    // caught before any unpacking.
    EXPECT_EQ(apiErrorMessage(std::exception_ptr()), kSomethingWrong);
    // A send that ran out of time may still have reached the server, so this text asks the user to
    // look before sending again. The general function has no such special case.
    EXPECT_EQ(sendErrorMessage(TimeLimitError()), kSendTimedOut);
    EXPECT_EQ(sendErrorMessage(std::make_exception_ptr(TimeLimitError())), kSendTimedOut);
    EXPECT_EQ(sendErrorMessage(std::runtime_error("Request failed")), kSomethingWrong);
}

TEST(TransientNetworkError, ClassifiesEveryKind) {
    struct Case {
        ApiError error;
        bool transient;
    };
    ApiError paused = makeError(ApiErrorKind::badResponse, 503);
    paused.extras.insert("pausedReject", true);
    // Connection failures, timeouts and unknown errors count as transient while there is no
    // status. Once the server has answered, as with unknown and 200, the network did its part. The
    // last case shows that the pausedReject mark outranks this, since a plain badResponse with 503
    // is not transient.
    const Case cases[] = {
        {makeError(ApiErrorKind::connectionError), true},
        {makeError(ApiErrorKind::connectionTimeout), true},
        {makeError(ApiErrorKind::receiveTimeout), true},
        {makeError(ApiErrorKind::sendTimeout), true},
        {makeError(ApiErrorKind::unknown), true},
        {makeError(ApiErrorKind::unknown, 200), false},
        {makeError(ApiErrorKind::badResponse, 503), false},
        {makeError(ApiErrorKind::cancel), false},
        {paused, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTransientNetworkError(c.error), c.transient)
            << c.error.toString().toStdString();
    }
}

TEST(TransientNetworkFailureMessage, MatchesTheEightPhrasesCaseSensitively) {
    for (const char* phrase :
         {"Failed host lookup", "No address associated with hostname", "Network is unreachable",
          "Connection timed out", "Connection refused", "Software caused connection abort",
          "Connection reset", "Broken pipe"}) {
        // The phrase sits inside a longer message, so the match must look for a substring and not
        // compare whole texts.
        EXPECT_TRUE(isTransientNetworkFailureMessage(
            QStringLiteral("SocketException: %1 (os)").arg(QLatin1String(phrase))))
            << phrase;
        // Upper case must fail, unlike the TLS words in the message texts, which match in any
        // case.
        EXPECT_FALSE(isTransientNetworkFailureMessage(QString::fromLatin1(phrase).toUpper()))
            << phrase;
    }
    EXPECT_FALSE(isTransientNetworkFailureMessage(QStringLiteral("File not found")));
}

TEST(TransientUploadError, RetriesOnlyWhatMaySucceedLater) {
    EXPECT_TRUE(isTransientUploadError(TimeLimitError()));
    // A cancelled upload was stopped on purpose, so it must not be retried.
    EXPECT_FALSE(isTransientUploadError(makeError(ApiErrorKind::cancel)));
    EXPECT_TRUE(isTransientUploadError(makeError(ApiErrorKind::connectionError)));
    // Timeouts, conflicts, rate limits and server errors may pass with time. The 4xx codes in the
    // next loop would meet the same refusal again.
    for (int status : {408, 409, 429, 500, 503}) {
        EXPECT_TRUE(isTransientUploadError(makeError(ApiErrorKind::badResponse, status))) << status;
    }
    for (int status : {400, 401, 403, 404, 413}) {
        EXPECT_FALSE(isTransientUploadError(makeError(ApiErrorKind::badResponse, status)))
            << status;
    }
    // The type alone is enough here, as the text matches none of the known phrases; the plain
    // runtime_error after it qualifies by its phrase.
    EXPECT_TRUE(isTransientUploadError(OsSocketError("whatever")));
    EXPECT_TRUE(isTransientUploadError(std::runtime_error("Connection reset by peer")));
    EXPECT_FALSE(isTransientUploadError(std::runtime_error("File is empty")));
    // Something thrown that is not a std::exception has neither a type nor a message to judge, so
    // it counts as permanent.
    EXPECT_FALSE(isTransientUploadError(std::make_exception_ptr(7)));
}

TEST(RefreshOutcomeText, NamesTheValue) {
    // The text carries the type name as well as the value, so code that compares or logs it
    // depends on the full form.
    EXPECT_EQ(refreshOutcomeText(RefreshOutcome::success), "RefreshOutcome.success");
    EXPECT_EQ(refreshOutcomeText(RefreshOutcome::invalid), "RefreshOutcome.invalid");
    EXPECT_EQ(refreshOutcomeText(RefreshOutcome::transient), "RefreshOutcome.transient");
}

TEST(ApiErrorText, NamesKindAndInnerErrorButNoHeaders) {
    ApiError error = makeError(ApiErrorKind::connectionError, {}, {}, "Connection refused");
    error.innerError = QStringLiteral("ConnectionRefusedError");
    // The inner error goes on a second line of its own. The error also holds the path /api/things,
    // which the text leaves out.
    EXPECT_EQ(error.toString(),
              "ApiError [connectionError]: Connection refused\nError: ConnectionRefusedError");
    // what() returns a C string, so the characters are compared here and not the pointers; both
    // forms must give the same text.
    EXPECT_STREQ(error.what(),
                 "ApiError [connectionError]: Connection refused\nError: ConnectionRefusedError");
}

}  // namespace
