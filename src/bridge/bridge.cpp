// Placeholder translation unit until the codec lands.
namespace quillo::bridge {
int bridgeVersion() {
    return 1;
}
}  // namespace quillo::bridge
