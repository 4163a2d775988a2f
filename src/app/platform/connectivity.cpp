/*
 * Reports Qt's network information as a list holding one link kind. check loads a backend if there
 * is none yet, subscribes to its changes, and returns the present reading; each later change
 * signal reads everything afresh and emits it.
 */
#include "platform/connectivity.h"

#include <QNetworkInformation>

#include <stdexcept>

QtConnectivitySource::QtConnectivitySource(QObject* parent) : ConnectivitySource(parent) {}

QList<ConnectivityResult> QtConnectivitySource::current() const {
    auto* info = QNetworkInformation::instance();
    // Without a backend the answer is other, which counts as a link.
    if (!info) return {ConnectivityResult::other};
    switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {ConnectivityResult::none};
        case QNetworkInformation::Reachability::Unknown:
            return {ConnectivityResult::other};
        // Every remaining reachability, even one short of the internet, is a link, so the medium
        // decides its kind.
        default:
            break;
    }
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            return {ConnectivityResult::ethernet};
        case QNetworkInformation::TransportMedium::WiFi:
            return {ConnectivityResult::wifi};
        case QNetworkInformation::TransportMedium::Cellular:
            return {ConnectivityResult::mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {ConnectivityResult::bluetooth};
        default:
            return {ConnectivityResult::other};
    }
}

QCoro::Task<QList<ConnectivityResult>> QtConnectivitySource::check() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        throw std::runtime_error("no network information backend");
    auto* info = QNetworkInformation::instance();
    // Connects once only; otherwise each further check would add another emission of changed per
    // network change.
    if (!m_subscribed) {
        m_subscribed = true;
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this] { emit changed(current()); });
        connect(info, &QNetworkInformation::transportMediumChanged, this,
                [this] { emit changed(current()); });
    }
    co_return current();
}
