# Checks of the real quillon_gui.exe under Wine while it runs: a run of the example, then the CPU time
# of the idle program, and Escape during a run; quillon_gui and quillon_console on one base name. A
# group of its own beside program_checks.sh (whose checks of start-up and closing take as long), so
# that neither waits for the other.
#
#   run_running_checks BUILD_DIR
#
# Uses the checks and helpers of program_checks.sh (sourced here when they are not defined yet); each
# check adds one to `passed` or `failed`.

declare -F report >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/program_checks.sh"

run_running_checks() {
    build=$1
    program="$build/quillon_gui.exe"
    check_run_then_idle_and_close_during_a_run
    check_one_lock_for_both_programs
}
