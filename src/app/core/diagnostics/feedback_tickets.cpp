#include "core/diagnostics/feedback_tickets.h"

OpenFeedbackCounts openFeedbackCounts(const FeedbackTicketsState& state) {
    OpenFeedbackCounts counts;
    if (!state.value) return counts;
    for (const FeedbackTicket& ticket : *state.value) {
        if (!ticket.isOpen()) continue;
        if (ticket.isBug())
            ++counts.bugs;
        else
            ++counts.features;
    }
    return counts;
}

const Provider<FeedbackTicketsNotifier> feedbackTicketsProvider{
    [](ProviderContainer&) { return std::make_unique<FeedbackTicketsNotifier>(); }};
