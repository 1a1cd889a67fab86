#!/usr/bin/env bash
# Prints how many jobs to run at once: one per core times $1 (default 1), but no more than the memory
# allows at $2 MiB a job (default 1500, what the heaviest compile of the suite takes with room to spare).
per_core=${1:-1}; mib_per_job=${2:-1500}
avail=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
jobs=$(( $(nproc) * per_core ))
by_memory=$(( avail / mib_per_job ))
[ "$by_memory" -lt 1 ] && by_memory=1
[ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
echo "$jobs"
