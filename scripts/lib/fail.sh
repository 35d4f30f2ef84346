# shellcheck shell=bash
# Sourced first by every script here: strict mode, and an ERR trap that names the script, the line
# and the command that failed, so a failure is never a bare exit code. A script may set
# `fail_hint` to the next step a user should take while it runs a step that can fail.
set -Eeuo pipefail

fail_hint=""
on_failure() {
  local status=$1 line=$2 command=$3
  echo "$(basename "$0"): failed with exit code $status at line $line: $command" >&2
  if [ -n "$fail_hint" ]; then echo "$(basename "$0"): $fail_hint" >&2; fi
  exit "$status"
}
trap 'on_failure $? $LINENO "$BASH_COMMAND"' ERR
