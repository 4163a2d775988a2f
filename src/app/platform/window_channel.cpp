/*
 * Drives the runner's window by sending encoded method calls over one channel, and takes the
 * runner's events from that same channel. Replies to the bounds query and events both feed the
 * cached m_bounds, which the getters read without a call of their own. After setSize, setPosition,
 * center, maximize and restore the cache is read back from the runner; the other calls do not do
 * this. createWindowManager picks this class or the Qt one.
 */
#include "platform/window_channel.h"

#include "engine/engine_messenger.h"

#include <QLoggingCategory>

#include "window_channel_protocol.h"

Q_LOGGING_CATEGORY(lcWindowChannel, "quillo.window.channel")

using quillo::bridge::EncodableMap;
using quillo::bridge::EncodableValue;
using quillo::bridge::MethodResult;
namespace wc = quillo::bridge::window_channel;

namespace {

// A number may arrive as a double or as either integer type, so 800 and 800.0 read alike. A
// missing key or another type gives the fallback.
double number(const EncodableValue& map, const char* key, double fallback) {
    const EncodableValue* v = map.find(key);
    if (!v) return fallback;
    if (v->is<double>()) return v->get<double>();
    if (v->is<int32_t>()) return v->get<int32_t>();
    if (v->is<int64_t>()) return double(v->get<int64_t>());
    return fallback;
}

bool flag(const EncodableValue& map, const char* key, bool fallback) {
    const EncodableValue* v = map.find(key);
    return v && v->is<bool>() ? v->get<bool>() : fallback;
}

}  // namespace

ChannelWindowManager::ChannelWindowManager(EngineMessenger* messenger) : m_messenger(messenger) {
    if (m_messenger) {
        // The handler captures this, so the destructor has to take it out again. An event that
        // cannot be decoded is logged and dropped, and its exception does not reach the messenger.
        m_messenger->setClientHandler(wc::kName, [this](const quillo::bridge::Bytes& message) {
            try {
                onEvent(quillo::bridge::decodeMethodCall(message));
            } catch (const std::exception& e) {
                qCWarning(lcWindowChannel) << "window event not understood:" << e.what();
            }
        });
    }
    // Fills the cache before the first getter is read.
    refresh();
}

ChannelWindowManager::~ChannelWindowManager() {
    if (m_messenger) m_messenger->setClientHandler(wc::kName, nullptr);
}

MethodResult ChannelWindowManager::call(const char* method, EncodableValue arguments) {
    if (!m_messenger) return MethodResult::error("no_engine");
    // The reply callback writes into this local, so the handler must answer before send returns.
    // An empty value after send means that no answer came.
    std::optional<MethodResult> result;
    m_messenger->send(wc::kName, quillo::bridge::encodeMethodCall({method, std::move(arguments)}),
                      [&result](const quillo::bridge::Bytes& reply) {
                          try {
                              result = quillo::bridge::decodeEnvelope(reply);
                          } catch (const quillo::bridge::CodecError& e) {
                              // A reply that cannot be decoded becomes an error result, so callers
                              // have just one kind of failure to check.
                              result = MethodResult::error("bad_reply", std::string(e.what()));
                          }
                      });
    if (!result) {
        // A runner that answers later would leave the window without its
        // options; it is reported, not waited for.
        qCWarning(lcWindowChannel) << "window call" << method << "was not answered at once";
        return MethodResult::error("no_reply");
    }
    if (result->kind != MethodResult::Kind::Success) {
        qCWarning(lcWindowChannel)
            << "window call" << method << "failed:" << result->errorCode.c_str();
    }
    return *result;
}

void ChannelWindowManager::refresh() {
    // A failed query leaves the last known bounds in place.
    const MethodResult r = call(wc::kGetBounds);
    if (r.kind == MethodResult::Kind::Success) take(r.value);
}

void ChannelWindowManager::take(const EncodableValue& b) {
    // The old flags are kept aside so that the signals go out only after the whole cache is
    // updated, and slots read the new state through the getters. A missing "active" keeps its
    // present value, while the other missing fields fall back to 0 or false.
    const bool wasMinimized = m_bounds.minimized;
    const bool wasActive = m_bounds.active;
    m_bounds.position = QPointF(number(b, "x", 0), number(b, "y", 0));
    m_bounds.size = QSizeF(number(b, "width", 0), number(b, "height", 0));
    m_bounds.maximized = flag(b, "maximized", false);
    m_bounds.minimized = flag(b, "minimized", false);
    m_bounds.active = flag(b, "active", m_bounds.active);
    if (wasMinimized != m_bounds.minimized) emit minimizedChanged(m_bounds.minimized);
    if (wasActive != m_bounds.active) emit activeChanged(m_bounds.active);
}

void ChannelWindowManager::onEvent(const quillo::bridge::MethodCall& event) {
    if (event.method == wc::kBoundsChanged) {
        // The cache is updated before boundsChanged, because deriveBoundsEvents in the base class
        // compares what the getters return.
        take(event.arguments);
        emit boundsChanged();
    } else if (event.method == wc::kActiveChanged) {
        const bool active = flag(event.arguments, "active", m_bounds.active);
        // A repeated state is not announced, for example one that take() has already stored and
        // reported.
        if (active == m_bounds.active) return;
        m_bounds.active = active;
        emit activeChanged(active);
    }
}

void ChannelWindowManager::setSize(const QSizeF& size) {
    // The size is read back, not assumed, so the cache holds what the runner reports.
    call(wc::kSetSize, EncodableMap{{"width", size.width()}, {"height", size.height()}});
    refresh();
}

void ChannelWindowManager::setPosition(const QPointF& position) {
    call(wc::kSetPosition, EncodableMap{{"x", position.x()}, {"y", position.y()}});
    refresh();
}

void ChannelWindowManager::center() {
    call(wc::kCenter);
    refresh();
}

void ChannelWindowManager::maximize() {
    call(wc::kMaximize);
    refresh();
}

void ChannelWindowManager::setMinimumSize(const QSizeF& size) {
    // Each options call carries just the keys being changed; setTitle and setTitleBarHidden use
    // the same method with theirs.
    call(wc::kSetOptions, EncodableMap{{"minWidth", size.width()}, {"minHeight", size.height()}});
}

void ChannelWindowManager::setTitle(const QString& title) {
    call(wc::kSetOptions, EncodableMap{{"title", title.toStdString()}});
}

void ChannelWindowManager::setTitleBarHidden(bool hidden) {
    call(wc::kSetOptions, EncodableMap{{"titleBarHidden", hidden}});
}

void ChannelWindowManager::restore() {
    call(wc::kRestore);
    refresh();
}

void ChannelWindowManager::minimize() {
    // Nothing is read back here; the minimized flag changes with the next bounds event or refresh.
    call(wc::kMinimize);
}

void ChannelWindowManager::close() {
    // The runner destroys its window when it handles the call.
    emit windowEvent(WindowEvent::closing);
    call(wc::kClose);
}

void ChannelWindowManager::startMove() {
    call(wc::kStartMove);
}

void ChannelWindowManager::startResize(Qt::Edges edges) {
    // The edges travel as Qt's flag bits: top (1) with left (2) is sent as 3.
    call(wc::kStartResize, EncodableMap{{"edges", int32_t(edges.toInt())}});
}

void ChannelWindowManager::showAndFocus() {
    call(wc::kShow);
}

std::unique_ptr<WindowManager> createWindowManager(QWindow* topLevel, EngineMessenger* messenger) {
    // Only a handler that is already installed counts, so the runner must register its own before
    // this is called. Without a messenger the Qt window is used.
    if (messenger && messenger->hasHandler(wc::kName))
        return std::make_unique<ChannelWindowManager>(messenger);
    return std::make_unique<QtWindowManager>(topLevel);
}
