# Sourced by the benchmark scripts: `timed NAME COMMAND...` runs the command once and
# keeps, each on its own, the shortest wall time (ns, in best[NAME]) and the shortest
# processor time (user + system of every process it waited for, ms, in cpu[NAME]) so
# far. The processor time is the steadier figure on a loaded machine. The sourcing
# script sets times_file to a scratch file first.
declare -A best cpu
children_cpu() {  # sets now_cpu: user + system ms of this shell's waited children
  times > "$times_file"
  now_cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
                           printf "%d", t * 1000 }' "$times_file")
}
timed() {
  local name=$1 t0 elapsed c0 used
  shift
  children_cpu
  c0=$now_cpu
  t0=${EPOCHREALTIME//[!0-9]/}
  "$@" > /dev/null
  elapsed=$(((${EPOCHREALTIME//[!0-9]/} - t0) * 1000))
  children_cpu
  used=$((now_cpu - c0))
  if [ -z "${best[$name]:-}" ] || [ "$elapsed" -lt "${best[$name]}" ]; then
    best[$name]=$elapsed
  fi
  if [ -z "${cpu[$name]:-}" ] || [ "$used" -lt "${cpu[$name]}" ]; then
    cpu[$name]=$used
  fi
}
