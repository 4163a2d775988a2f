# One process per test: in a process whose thread pool is already running, the
# temporary-files listing can finish before the screen test sees it loading.
set(test_each_in_own_process ON)
