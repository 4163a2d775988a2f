// The position backend over QtPositioning, reading a recorded NMEA log
// through the nmea plugin (its "nmea.source" parameter names the file): the
// log's position comes back; a log without a fix runs into the time limit.
#include "await_task.h"
#include "platform/linux/positioning_location_provider.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// "$<body>*<checksum>" with the XOR of the body's characters.
QByteArray sentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Ten seconds of a receiver at 46.253 N, 20.1414 E (Szeged), or of one
// that has no fix.
QByteArray recording(bool withFix) {
    QByteArray log;
    for (int s = 0; s < 10; ++s) {
        const QByteArray time =
            QByteArray("1200") + QByteArray::number(s).rightJustified(2, '0') + ".00";
        if (withFix) {
            log += sentence("GPGGA," + time + ",4615.180,N,02008.484,E,1,08,0.9,80.0,M,0.0,M,,");
            log += sentence("GPRMC," + time + ",A,4615.180,N,02008.484,E,0.0,0.0,141226,,,A");
        } else {
            log += sentence("GPGGA," + time + ",,,,,0,00,99.9,,,,,,");
            log += sentence("GPRMC," + time + ",V,,,,,,,141226,,,N");
        }
    }
    return log;
}

class PositioningBackendTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<PositioningLocationProvider> providerFor(bool withFix) {
        const QString path = dir.filePath(withFix ? "fix.nmea" : "nofix.nmea");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recording(withFix));
        file.close();
        return std::make_unique<PositioningLocationProvider>(PositionSourceSetting::parse(
            "nmea?nmea.source=" +
            QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString()))));
    }
};

}  // namespace

TEST(PositionSourceSetting, PluginAndParameters) {
    const auto none = PositionSourceSetting::parse("");
    EXPECT_TRUE(none.plugin.isEmpty());
    EXPECT_TRUE(none.parameters.isEmpty());
    const auto nmea =
        PositionSourceSetting::parse(" nmea?nmea.source=file%3A%2F%2F%2Ftmp%2Fa%20b.nmea&x=1 ");
    EXPECT_EQ(nmea.plugin, "nmea");
    EXPECT_EQ(nmea.parameters.value("nmea.source").toString(), "file:///tmp/a b.nmea");
    EXPECT_EQ(nmea.parameters.value("x").toString(), "1");
}

TEST_F(PositioningBackendTest, TheRecordedPositionComesBack) {
    auto provider = providerFor(true);
    EXPECT_EQ(awaitTask(provider->checkPermission()), LocationPermission::granted);
    const GeoFix fix = awaitTask(provider->currentPosition(LocationAccuracy::medium, 5000));
    EXPECT_NEAR(fix.latitude, 46.253, 1e-6);
    EXPECT_NEAR(fix.longitude, 20.1414, 1e-6);
    EXPECT_GE(fix.accuracyM, 0);
}

TEST_F(PositioningBackendTest, WithoutAFixTheRequestTimesOut) {
    auto provider = providerFor(false);
    const auto error =
        awaitFailure<LocationError>(provider->currentPosition(LocationAccuracy::low, 1000));
    EXPECT_EQ(error.kind(), LocationError::Kind::timeout);
    EXPECT_EQ(awaitTask(provider->checkPermission()), LocationPermission::granted);
}

TEST(PositioningBackend, AnUnknownSourceIsUnavailable) {
    PositioningLocationProvider provider(PositionSourceSetting::parse("no-such-plugin"));
    const auto error =
        awaitFailure<LocationError>(provider.currentPosition(LocationAccuracy::medium, 1000));
    EXPECT_EQ(error.kind(), LocationError::Kind::unavailable);
}

// The weather and the persona's sync can wait on the source at once; when
// it gives up, both end, and each may ask again at once.
TEST_F(PositioningBackendTest, RequestsWaitingTogetherAllEndWhenTheSourceGivesUp) {
    auto provider = providerFor(false);
    auto first = provider->currentPosition(LocationAccuracy::medium, 500);
    auto second = provider->currentPosition(LocationAccuracy::low, 500);
    EXPECT_EQ(awaitFailure<LocationError>(std::move(first)).kind(), LocationError::Kind::timeout);
    EXPECT_EQ(awaitFailure<LocationError>(std::move(second)).kind(), LocationError::Kind::timeout);
    EXPECT_EQ(
        awaitFailure<LocationError>(provider->currentPosition(LocationAccuracy::low, 300)).kind(),
        LocationError::Kind::timeout);
}
