// Client entry; filled in by the runner/engine work.
namespace quillo {
int clientVersion() {
    return 1;
}
}  // namespace quillo
