# Capture protection is checked against the runner's own channel handler and
# the Linux host running the real engine from data/app.so.
target_link_libraries(${target} PRIVATE runner_linux)
add_dependencies(${target} app)
