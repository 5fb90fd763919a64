# bash completion for linkloom: commands, each command's options, the values
# of --format, --kinds, --style, --sort and --columns, and folders or files
# where they fit.

_linkloom() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in
      generate | export | check | watch | settings) command=$word && break ;;
    esac
  done

  local generate_options="-o --output --subdirs --no-subdirs --max-depth --kinds --exclude
    --title --picture --bgcolor --text-color --link-color --vlink-color --target --no-target
    --index --no-index --table --no-table --style --sort --columns --css --fetch-icons
    --no-fetch-icons --health --jobs --save -q --quiet -h --help"
  local options
  case $command in
    generate) options=$generate_options ;;
    export)
      options="--format -o --output --subdirs --no-subdirs --max-depth --kinds --exclude --sort
        --fetch-icons --no-fetch-icons --jobs -q --quiet -h --help"
      ;;
    check)
      options="--subdirs --no-subdirs --max-depth --kinds --exclude --duplicates-only --jobs
        --per-host --timeout --format -o --output -h --help"
      ;;
    watch) options="$generate_options --export --format" ;;
    settings) options="-h --help" ;;
    *) options="--help --version" ;;
  esac

  case $prev in
    -o | --output | --export | --picture | --css | --health)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --format)
      if [[ $command == check ]]; then
        COMPREPLY=($(compgen -W "text json" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "netscape json markdown" -- "$cur"))
      fi
      return
      ;;
    --style)
      COMPREPLY=($(compgen -W "classic modern" -- "$cur"))
      return
      ;;
    --sort)
      COMPREPLY=($(compgen -W "name newest oldest" -- "$cur"))
      return
      ;;
    --columns)
      COMPREPLY=($(compgen -W "auto 1 2 3 4" -- "$cur"))
      return
      ;;
    --kinds)
      # A comma-separated list: complete the kind after the last comma.
      local done_part="" kind_part=$cur
      if [[ $cur == *,* ]]; then
        done_part=${cur%,*},
        kind_part=${cur##*,}
      fi
      COMPREPLY=($(compgen -P "$done_part" -W "url website webloc desktop" -- "$kind_part"))
      compopt -o nospace 2>/dev/null
      return 0
      ;;
    --title | --bgcolor | --text-color | --link-color | --vlink-color | --jobs | --per-host | \
      --timeout | --max-depth | --exclude)
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "generate export check watch settings" -- "$cur"))
  elif [[ $command != settings ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  fi
}

complete -o filenames -F _linkloom linkloom
