# bash completion for foot. The options of each command, and how their values complete,
# come from foot's option table, as the program's parser and --help do.

# Made from foot's option table (cli/option_table.cpp): edit the table, then build the
# target foot_docs to write the lines down to the end mark.

_foot_command_options() {  # _foot_command_options COMMAND: the options COMMAND takes
  case $1 in
    compose) echo -c --channel --face-alpha --mask-pattern --exclude --skip-unchanged --report -o \
      --output -f --format --invert --premultiply --trim --bleed --no-auto-orient --background \
      --preview -j --jobs --keep-profile --max-pixels --png-level --webp-quality -h --help ;;
    info) echo --json --max-pixels -h --help ;;
    convert) echo --bleed --no-auto-orient --keep-profile --max-pixels --png-level --webp-quality \
      -h --help ;;
  esac
}

_foot_takes_value() {  # _foot_takes_value OPTION: whether OPTION takes a value
  case $1 in
    -c | --channel | --face-alpha | --mask-pattern | --exclude | --report | -o | --output | -f | \
      --format | --background | --preview | -j | --jobs | --max-pixels | --png-level | \
      --webp-quality) return 0 ;;
  esac
  return 1
}

# _foot_value OPTION WORD: fills COMPREPLY with the values of OPTION that begin with WORD
# (in any case); fails for an option that takes no value.
_foot_value() {
  case $1 in
    -c | --channel)
      mapfile -t COMPREPLY < <(compgen -W 'auto red green blue average avg alpha luma' -- "${2,,}") ;;
    --face-alpha)
      mapfile -t COMPREPLY < <(compgen -W 'replace multiply' -- "${2,,}") ;;
    --mask-pattern | -j | --jobs | --max-pixels | --png-level | --webp-quality) ;;
    --exclude | --background)
      compopt -o filenames 2>/dev/null || true
      mapfile -t COMPREPLY < <(_foot_image_files "$2") ;;
    --report | -o | --output | --preview)
      compopt -o filenames 2>/dev/null || true
      mapfile -t COMPREPLY < <(_foot_output_files "$2") ;;
    -f | --format)
      mapfile -t COMPREPLY < <(compgen -W 'f bmp png webp tga' -- "${2,,}") ;;
    *) return 1 ;;
  esac
}
# End of the lines made from the option table.

# _foot_files WORD EXTENSION...: the files that begin with WORD and end in .EXTENSION (in
# any case: .PNG, .Jpg), and the folders on the way to them.
_foot_files() {
  local word=$1 file ext
  shift
  while IFS= read -r file; do
    [ -d "$file" ] && continue  # the folders come below, once
    for ext in "$@"; do
      if [[ ${file,,} == *."$ext" ]]; then
        printf '%s\n' "$file"
        break
      fi
    done
  done < <(compgen -f -- "$word" || true)
  compgen -d -- "$word" || true
}

_foot_image_files() {  # _foot_image_files WORD: the pictures foot reads (by content)
  _foot_files "$1" png jpg jpeg webp tga gif bmp f
}

_foot_output_files() {  # _foot_output_files WORD: the names foot writes (by extension)
  _foot_files "$1" f bmp png webp tga
}

# _foot_operand_number: how many operands come before the word being completed (the
# options and their values skipped).
_foot_operand_number() {
  local i word count=0 operands_only=false
  for ((i = 2; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if $operands_only || [[ $word != -?* ]]; then
      count=$((count + 1))
      continue
    fi
    if [ "$word" = -- ]; then
      operands_only=true
    elif _foot_takes_value "$word"; then
      # The value follows as a word of its own, or after an '=' that bash split off.
      if [ "${COMP_WORDS[i + 1]-}" = = ]; then i=$((i + 1)); fi
      i=$((i + 1))
    fi
  done
  echo "$count"
}

_foot() {
  local cur prev command
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --channel=lu: bash splits the '=' off, as a word of its own.
  if [ "$cur" = = ]; then
    cur=
  elif [ "$prev" = = ] && [ "$COMP_CWORD" -ge 3 ]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W 'compose info convert --help --version' -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
  # Values are taken in any case: -c Lu completes to luma. A channel may also be given by its
  # first letter (r, g, b, a, l); those need no completing.
  if _foot_value "$prev" "$cur"; then return; fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_foot_command_options "$command")" -- "$cur")
    return
  fi
  # Operands: pictures and the folders on the way to them; convert's second is its output.
  compopt -o filenames 2>/dev/null || true
  if [ "$command" = convert ] && [ "$(_foot_operand_number)" -eq 1 ]; then
    mapfile -t COMPREPLY < <(_foot_output_files "$cur")
  else
    mapfile -t COMPREPLY < <(_foot_image_files "$cur")
  fi
}

complete -F _foot foot
