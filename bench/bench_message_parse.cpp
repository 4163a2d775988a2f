// Parsing cost of stored and received messages: opening a long conversation
// parses every stored message map once.

#include "models/json/json_text.h"
#include "models/message.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

const QByteArray kMessage =
    R"({"id":"6650a1f2c3","conversationId":"c1","senderId":"u1","type":"image",
  "text":"A caption of moderate length with a :smile: token","media":{"url":"/api/media/1",
  "thumbUrl":"/api/media/1/thumb","mimeType":"image/jpeg","size":482113,"name":"IMG_2041.jpg",
  "width":4032,"height":3024},"replyTo":{"messageId":"m0","senderId":"u2","preview":"hi"},
  "mentions":["u2"],"deliveredTo":[{"userId":"u2","at":"2024-05-01T09:00:01.000Z"}],
  "readBy":[{"userId":"u2","at":"2024-05-01T09:00:02.000Z"}],
  "reactions":[{"userId":"u2","emoji":"\u2764\ufe0f","at":"2024-05-01T09:01:00.000Z"}],
  "createdAt":"2024-05-01T09:00:00.000Z"})";

// Covers the whole way from bytes to a Message, with the text parsed anew in each iteration.
void BM_MessageFromText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Message::fromJsonText(kMessage));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageFromText);

void BM_MessageFromQJsonObject(benchmark::State& state) {
    // Parsed once before the loop, so only the step from a ready QJsonObject to a Message is
    // timed.
    const QJsonObject obj = QJsonDocument::fromJson(kMessage).object();
    for (auto _ : state) benchmark::DoNotOptimize(Message::fromJson(obj));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageFromQJsonObject);

// Parses the text without building a Message and reports bytes per second, where the other two
// report messages.
void BM_JsonTextOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(parseJsonText(kMessage));
    state.SetBytesProcessed(state.iterations() * kMessage.size());
}
BENCHMARK(BM_JsonTextOnly);

}  // namespace

BENCHMARK_MAIN();
