#pragma once
// The user's bug reports and feature requests as far as other screens read
// them: whether each is open and whether it is a bug. The list is loaded by
// the feedback screens; until they exist nothing loads it, so the provider
// holds no list (and nobody shows a count).

#include "core/base/async_value.h"
#include "core/base/providers.h"

#include <QList>
#include <QString>

struct FeedbackTicket {
    QString id;
    QString kind;    // "bug" or a feature request
    QString status;  // "open", ...
    bool isOpen() const { return status == QLatin1String("open"); }
    bool isBug() const { return kind == QLatin1String("bug"); }
    bool operator==(const FeedbackTicket&) const = default;
};

using FeedbackTicketsState = AsyncValue<QList<FeedbackTicket>>;

// Open bug and open feature counts of a list (none for no list).
struct OpenFeedbackCounts {
    int bugs = 0;
    int features = 0;
    bool operator==(const OpenFeedbackCounts&) const = default;
};
OpenFeedbackCounts openFeedbackCounts(const FeedbackTicketsState& state);

class FeedbackTicketsNotifier : public StateNotifier<FeedbackTicketsState> {
public:
    FeedbackTicketsNotifier() : StateNotifier<FeedbackTicketsState>(FeedbackTicketsState{}) {}
    // The list as the feedback screens load it.
    void setTickets(FeedbackTicketsState state) { setState(std::move(state)); }
};

extern const Provider<FeedbackTicketsNotifier> feedbackTicketsProvider;
