#pragma once
// Time and date texts shared by the chat list, chat screen, message menu,
// media bank and journal. Locale-dependent forms come from CLDR through ICU
// (Qt's own short formats differ from CLDR's).
//
// Each function has a form that reads the clock and the device's time zone,
// and one that takes both, for tests and for callers that already hold "now".

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// "Now", "5m", "14:05", "Mon", "Dec 7" (US English past the minutes).
QString formatMessageTime(const QDateTime& time);
QString formatMessageTime(const QDateTime& time, const QDateTime& now, const QTimeZone& zone);
// The same in a language: `nowLabel` under a minute, the weekday and the
// date in that locale ("Most", "K", "dec. 7.").
QString formatMessageTime(const QDateTime& time, const QDateTime& now, const QTimeZone& zone,
                          const QString& localeName, const QString& nowLabel);

// The day chip above a day's messages.
QString formatChatDateChip(const QDateTime& time, const QString& localeName,
                           const QString& todayLabel, const QString& yesterdayLabel);
QString formatChatDateChip(const QDateTime& time, const QString& localeName,
                           const QString& todayLabel, const QString& yesterdayLabel,
                           const QDateTime& now, const QTimeZone& zone);

bool isSameChatDay(const QDateTime& a, const QDateTime& b);
bool isSameChatDay(const QDateTime& a, const QDateTime& b, const QTimeZone& zone);

// The header of a day section; `day` is a local calendar date.
QString formatDaySectionLabel(const QDate& day, const QString& localeName,
                              const QString& todayLabel, const QString& yesterdayLabel);
QString formatDaySectionLabel(const QDate& day, const QString& localeName,
                              const QString& todayLabel, const QString& yesterdayLabel,
                              const QDate& today);

// "Dec 7 2:05 PM" / "dec. 7. 14:05": the sent/delivered/read lines of the menu.
QString formatMessageMenuTimestamp(const QDateTime& time, const QString& localeName);
QString formatMessageMenuTimestamp(const QDateTime& time, const QString& localeName,
                                   const QTimeZone& zone);

// Lower-level helpers, also used by other screens' texts.
QString formatSkeleton(const QDateTime& time, const QString& skeleton, const QString& localeName,
                       const QTimeZone& zone);
QString formatPattern(const QDateTime& time, const QString& pattern, const QString& localeName,
                      const QTimeZone& zone);
