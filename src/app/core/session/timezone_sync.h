#pragma once
// Tells the server the device's offset from UTC after every sign-in and every
// return online. Never fails: the server just keeps the old offset.

#include <QCoro/QCoroTask>

class ApiClient;

QCoro::Task<void> syncUserTimezone(ApiClient* api);
