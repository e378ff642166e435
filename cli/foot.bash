# bash completion for foot. The options of each command come from the program's own
# --help, so they stay as the program has them.

_foot_options() {  # _foot_options COMMAND: the long and short options COMMAND's help lists
  "${COMP_WORDS[0]}" "$1" --help 2>/dev/null |
    grep -oE '(^|[[:space:],])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u
}

_foot_image_files() {  # _foot_image_files WORD: image files and folders that begin with WORD
  local ext
  for ext in bmp BMP f png PNG; do compgen -f -X "!*.$ext" -- "$1" || true; done
  compgen -d -- "$1" || true
}

_foot() {
  local cur prev command
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W 'compose info convert --help --version' -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
  case $prev in
    -c | --channel)
      mapfile -t COMPREPLY < <(compgen -W 'red green blue average' -- "$cur")
      return ;;
    -f | --format)
      mapfile -t COMPREPLY < <(compgen -W 'f bmp png' -- "$cur")
      return ;;
    -j | --jobs | --max-pixels | --mask-pattern)
      return ;;
    -o | --output | --preview)
      compopt -o filenames 2>/dev/null || true  # none outside a completion, as in the tests
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    --background)
      compopt -o filenames 2>/dev/null || true
      mapfile -t COMPREPLY < <(_foot_image_files "$cur")
      return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_foot_options "$command")" -- "$cur")
    return
  fi
  # Operands: image files and the folders on the way to them.
  compopt -o filenames 2>/dev/null || true
  mapfile -t COMPREPLY < <(_foot_image_files "$cur")
}

complete -F _foot foot
