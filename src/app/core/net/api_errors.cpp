/*
 * Turns failures of network work into user texts, log texts and yes-or-no answers on whether a
 * failure is transient. The exception_ptr overloads of the message and upload checks unwrap the
 * captured exception through withException and hand it to the std::exception overload, which sorts
 * it by dynamic_cast and then by ApiErrorKind. Send and upload checks look at their own special
 * cases first and fall back on the general ones, so the order of the tests decides the result.
 * Apart from the text cached by ApiError::what(), no state changes between calls.
 */
#include "core/net/api_errors.h"

#include <QJsonObject>
#include <QStringList>

namespace {

const QString kSomethingWentWrong = QStringLiteral("Something went wrong. Please try again.");

// Rethrowing is the only way to look inside an exception_ptr. fn runs within the handler, while
// the reference is still valid, and whatever fn throws itself passes on to the caller. A null
// pointer and a thrown object not derived from std::exception both give other, whose type is fixed
// by what fn returns.
template <typename Fn>
auto withException(const std::exception_ptr& error, Fn fn, decltype(fn(std::exception())) other) {
    if (!error) return other;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return fn(e);
    } catch (...) {
        return other;
    }
}

bool isConnectionKind(ApiErrorKind kind) {
    return kind == ApiErrorKind::connectionTimeout || kind == ApiErrorKind::connectionError ||
           kind == ApiErrorKind::unknown;
}

}  // namespace

QString apiErrorKindName(ApiErrorKind kind) {
    switch (kind) {
        case ApiErrorKind::connectionTimeout:
            return QStringLiteral("connectionTimeout");
        case ApiErrorKind::sendTimeout:
            return QStringLiteral("sendTimeout");
        case ApiErrorKind::receiveTimeout:
            return QStringLiteral("receiveTimeout");
        case ApiErrorKind::badResponse:
            return QStringLiteral("badResponse");
        case ApiErrorKind::cancel:
            return QStringLiteral("cancel");
        case ApiErrorKind::connectionError:
            return QStringLiteral("connectionError");
        case ApiErrorKind::unknown:
            break;
    }
    // Reached by unknown and by a value outside the enumerators. With no default label, compilers
    // can warn when a new kind has no case.
    return QStringLiteral("unknown");
}

ApiError::ApiError(ApiErrorKind kind, QByteArray method, QString path, QVariantMap extras)
    : kind(kind), method(std::move(method)), path(std::move(path)), extras(std::move(extras)) {}

std::optional<QString> ApiError::serverErrorText() const {
    // An undefined body, an array or a bare string ends here, and an "error" member that is a
    // number or an object counts as absent too.
    if (!responseData.isObject()) return std::nullopt;
    const QJsonValue error = responseData.toObject().value(QStringLiteral("error"));
    if (!error.isString()) return std::nullopt;
    return error.toString();
}

QString ApiError::toString() const {
    // The two-string arg() fills both places in one pass, so a "%1" inside message is left as it
    // is.
    QString text = QStringLiteral("ApiError [%1]: %2").arg(apiErrorKindName(kind), message);
    if (statusCode) text += QStringLiteral(" (status %1)").arg(*statusCode);
    if (!innerError.isEmpty()) text += QStringLiteral("\nError: ") + innerError;
    return text;
}

const char* ApiError::what() const noexcept {
    try {
        // The returned pointer must outlive this call, so the text is kept in the mutable m_what.
        // Each call rebuilds it, so a pointer from an earlier call should not be kept. Building
        // may throw, which a noexcept function must not let out, hence the literal fallback.
        m_what = toString().toStdString();
    } catch (...) {
        return "ApiError";
    }
    return m_what.c_str();
}

QString refreshOutcomeText(RefreshOutcome outcome) {
    switch (outcome) {
        case RefreshOutcome::success:
            return QStringLiteral("RefreshOutcome.success");
        case RefreshOutcome::invalid:
            return QStringLiteral("RefreshOutcome.invalid");
        case RefreshOutcome::transient:
            break;
    }
    return QStringLiteral("RefreshOutcome.transient");
}

QString apiErrorMessage(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiError*>(&error);
    if (!api) return kSomethingWentWrong;
    // The server's own wording beats the texts chosen by kind below.
    if (const auto serverText = api->serverErrorText()) return *serverText;
    switch (api->kind) {
        case ApiErrorKind::receiveTimeout:
        case ApiErrorKind::sendTimeout:
            return QStringLiteral("That took too long — please try again.");
        case ApiErrorKind::connectionTimeout:
        case ApiErrorKind::connectionError:
        case ApiErrorKind::unknown: {
            // Lower-casing lets "SSL Handshake failed" match "handshake".
            const QString text = api->message.toLower();
            if (text.contains(QLatin1String("handshake")) || text.contains(QLatin1String("tls")) ||
                text.contains(QLatin1String("certificate"))) {
                return QStringLiteral(
                    "Can't reach the server right now. You might be offline — your saved messages "
                    "are still here.");
            }
            return QStringLiteral(
                "Can't reach the server. Check your connection or try again in a moment.");
        }
        case ApiErrorKind::badResponse:
        case ApiErrorKind::cancel:
            break;
    }
    // A 500 without an "error" string ends here; a cancelled request, which has no status, gets
    // the general text.
    if (api->hasResponse()) return QStringLiteral("Couldn't complete that — please try again.");
    return kSomethingWentWrong;
}

// error must hold an exception, as rethrow_exception requires one. ApiError is caught before its
// base class so that its QString is used directly instead of going through what().
QString apiErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The lambda is needed because the overloaded name alone could not be deduced as Fn.
QString apiErrorMessage(const std::exception_ptr& error) {
    return withException(
        error, [](const std::exception& e) { return apiErrorMessage(e); }, kSomethingWentWrong);
}

QString sendErrorMessage(const std::exception& error) {
    // Tested first because a wait that ran out does not prove the message was lost; the text asks
    // the user to look before sending again.
    if (dynamic_cast<const TimeLimitError*>(&error))
        return QStringLiteral("Send timed out — check if the message already appeared.");
    if (const auto* api = dynamic_cast<const ApiError*>(&error); api && isConnectionKind(api->kind))
        return QStringLiteral("You're offline — message not sent.");
    return apiErrorMessage(error);
}

QString sendErrorMessage(const std::exception_ptr& error) {
    return withException(
        error, [](const std::exception& e) { return sendErrorMessage(e); }, kSomethingWentWrong);
}

bool isTransientNetworkError(const ApiError& error) {
    // This mark outweighs the kind, even cancel; isTransientUploadError therefore tests cancel
    // before calling here.
    if (error.extraIsTrue(QStringLiteral("pausedReject"))) return true;
    switch (error.kind) {
        case ApiErrorKind::connectionError:
        case ApiErrorKind::connectionTimeout:
        case ApiErrorKind::receiveTimeout:
        case ApiErrorKind::sendTimeout:
            return true;
        case ApiErrorKind::unknown:
            // With a status the server was reached, so the failure is not put down to the network.
            return !error.hasResponse();
        case ApiErrorKind::badResponse:
        case ApiErrorKind::cancel:
            break;
    }
    return false;
}

bool isTransientNetworkFailureMessage(const QString& text) {
    // Built once, on the first call. Matching is by case-sensitive substring: "Error: Connection
    // refused" matches, "connection refused" does not.
    static const QStringList phrases = {
        QStringLiteral("Failed host lookup"),
        QStringLiteral("No address associated with hostname"),
        QStringLiteral("Network is unreachable"),
        QStringLiteral("Connection timed out"),
        QStringLiteral("Connection refused"),
        QStringLiteral("Software caused connection abort"),
        QStringLiteral("Connection reset"),
        QStringLiteral("Broken pipe"),
    };
    for (const QString& phrase : phrases) {
        if (text.contains(phrase, Qt::CaseSensitive)) return true;
    }
    return false;
}

// Inside the initialisers, expected and got mean the parameters, not the members of the same name,
// which are not yet set when the base class is built.
ShortFileReadError::ShortFileReadError(qint64 expected, qint64 got)
    : std::runtime_error(QStringLiteral("Short file read: expected %1 bytes, got %2")
                             .arg(expected)
                             .arg(got)
                             .toStdString())
    , expected(expected)
    , got(got) {}

bool isTransientUploadError(const std::exception& error) {
    if (dynamic_cast<const TimeLimitError*>(&error)) return true;
    if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
        if (api->kind == ApiErrorKind::cancel) return false;
        if (isTransientNetworkError(*api)) return true;
        // Without a status the value is 0, which matches nothing below. So 503 and 429 are
        // transient, while 404 is final.
        const int status = api->statusCode.value_or(0);
        return status == 408 || status == 409 || status == 429 || status >= 500;
    }
    if (dynamic_cast<const OsSocketError*>(&error)) return true;
    // A ShortFileReadError comes this far and its text holds none of the phrases, so it stays
    // final.
    return isTransientNetworkFailureMessage(QString::fromUtf8(error.what()));
}

bool isTransientUploadError(const std::exception_ptr& error) {
    return withException(
        error, [](const std::exception& e) { return isTransientUploadError(e); }, false);
}
