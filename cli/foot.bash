# bash completion for foot. The options of each command come from the program's own
# --help, so they stay as the program has them.

_foot_options() {  # _foot_options COMMAND: the long and short options COMMAND's help lists
  "${COMP_WORDS[0]}" "$1" --help 2>/dev/null |
    grep -oE '(^|[[:space:],])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u
}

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
    case $word in
      --) operands_only=true ;;
      -c | --channel | -o | --output | -f | --format | -j | --jobs | --mask-pattern | \
        --exclude | --background | --preview | --max-pixels | --png-level | --webp-quality)
        # The value follows as a word of its own, or after an '=' that bash split off.
        if [ "${COMP_WORDS[i + 1]-}" = = ]; then i=$((i + 1)); fi
        i=$((i + 1)) ;;
    esac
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
  case $prev in
    # Values are taken in any case: -c Lu completes to luma. A channel may also be given by
    # its first letter (r, g, b, a, l); those need no completing.
    -c | --channel)
      mapfile -t COMPREPLY < <(compgen -W 'red green blue average avg alpha luma' -- "${cur,,}")
      return ;;
    -f | --format)
      mapfile -t COMPREPLY < <(compgen -W 'f bmp png webp tga' -- "${cur,,}")
      return ;;
    -j | --jobs | --max-pixels | --mask-pattern | --png-level | --webp-quality)
      return ;;
    --exclude)  # a glob over the faces: their names help to write one
      compopt -o filenames 2>/dev/null || true
      mapfile -t COMPREPLY < <(_foot_image_files "$cur")
      return ;;
    -o | --output | --preview)
      compopt -o filenames 2>/dev/null || true  # none outside a completion, as in the tests
      mapfile -t COMPREPLY < <(_foot_output_files "$cur")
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
  # Operands: pictures and the folders on the way to them; convert's second is its output.
  compopt -o filenames 2>/dev/null || true
  if [ "$command" = convert ] && [ "$(_foot_operand_number)" -eq 1 ]; then
    mapfile -t COMPREPLY < <(_foot_output_files "$cur")
  else
    mapfile -t COMPREPLY < <(_foot_image_files "$cur")
  fi
}

complete -F _foot foot
