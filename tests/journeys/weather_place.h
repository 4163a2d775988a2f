#pragma once
// A journey at a known place and hour: the device's position comes from a
// recorded receiver log (46.253 N, 20.1414 E) read by the system's position
// source, the weather's geocoding hosts point at the dev server's second
// origin, and localHour() picks a time zone whose clock reads that hour.

#include "core/link_preview/outside_web.h"
#include "journey.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <time.h>

class WeatherPlaceJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        const QString log = m_receiverDir.filePath("receiver.nmea");
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recording());
        file.close();
        m_previousSource = qgetenv("QUILLO_POSITION_SOURCE");
        qputenv("QUILLO_POSITION_SOURCE",
                "nmea?nmea.source=" + QUrl::toPercentEncoding(QUrl::fromLocalFile(log).toString()));
        m_previousTz = qgetenv("TZ");
        OutsideHostOverrides::set(
            {{QStringLiteral("geocoding-api.open-meteo.com"), server().origin2Url()},
             {QStringLiteral("nominatim.openstreetmap.org"), server().origin2Url()}});
    }
    void TearDown() override {
        Journey::TearDown();
        OutsideHostOverrides::set({});
        if (m_previousTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previousTz);
        tzset();
        if (m_previousSource.isNull())
            qunsetenv("QUILLO_POSITION_SOURCE");
        else
            qputenv("QUILLO_POSITION_SOURCE", m_previousSource);
    }
    // A zone whose clock reads `hour`:xx now (POSIX names the offset west of UTC).
    static void localHour(int hour) {
        int offset = hour - QDateTime::currentDateTimeUtc().time().hour();
        if (offset < -12) offset += 24;
        if (offset > 14) offset -= 24;
        qputenv("TZ", QByteArray("QLO") + QByteArray::number(-offset));
        tzset();
        ASSERT_EQ(QDateTime::currentDateTime().time().hour(), hour) << "the zone was not applied";
    }

private:
    static QByteArray sentence(const QByteArray& body) {
        quint8 sum = 0;
        for (char c : body) sum ^= quint8(c);
        return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() +
               "\r\n";
    }
    // The receiver standing still for a minute.
    static QByteArray recording() {
        QByteArray log;
        for (int s = 0; s < 60; ++s) {
            const QByteArray time = "1200" + QByteArray::number(s).rightJustified(2, '0') + ".00";
            log += sentence("GPGGA," + time + ",4615.180,N,02008.484,E,1,08,0.9,80.0,M,0.0,M,,");
            log += sentence("GPRMC," + time + ",A,4615.180,N,02008.484,E,0.0,0.0,141226,,,A");
        }
        return log;
    }

    QTemporaryDir m_receiverDir;
    QByteArray m_previousTz;
    QByteArray m_previousSource;
};
