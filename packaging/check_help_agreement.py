#!/usr/bin/env python3
"""Checks that a description of the command line agrees with the program's own
--help: every command and option the help lists is described, and nothing
else is.

    check_help_agreement.py LINKLOOM PENDING man  PAGE.scd
    check_help_agreement.py LINKLOOM PENDING bash linkloom.bash
    check_help_agreement.py LINKLOOM PENDING zsh  _linkloom

The help is read from `linkloom --help` (the commands, from its "linkloom
COMMAND" lines, and the program's own options) and `linkloom COMMAND --help`
(each option line, two spaces in). PENDING names what is described before
the help lists it (see the file); an entry the help already lists fails.
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-zA-Z][\w-]*)")
PROGRAM = ""  # the program's own options, beside the commands


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def help_options(linkloom):
    """{command or PROGRAM: set of options}, from the help texts."""
    top = run([linkloom, "--help"])
    commands = []
    program = set()
    for line in top.splitlines():
        match = re.match(r"^\s+linkloom (\S+)", line)
        if not match:
            continue
        if match.group(1).startswith("-"):
            program |= set(OPTION.findall(line))
        elif match.group(1) not in commands:
            commands.append(match.group(1))
    options = {PROGRAM: program}
    for command in commands:
        found = set()
        for line in run([linkloom, command, "--help"]).splitlines():
            if line.startswith("  -"):
                found |= set(OPTION.findall(re.split(r"\s{2,}", line.strip())[0]))
        options[command] = found
    return options


def man_options(path):
    """The options of the page's OPTIONS section and of each "## linkloom
    COMMAND" section: the terms of its option list (lines starting "*-"). A
    section that says it takes "every option of *linkloom generate*" gets
    generate's too."""
    options, inherits, section = {}, {}, None
    for line in open(path, encoding="utf-8"):
        if line.startswith("# "):
            section = PROGRAM if line.strip() == "# OPTIONS" else None
        elif line.startswith("## "):
            match = re.match(r"## linkloom (\S+)", line)
            section = match.group(1) if match else None
        if section is None:
            continue
        options.setdefault(section, set())
        if line.startswith("*-"):
            options[section] |= set(re.findall(r"\*(--?[a-zA-Z][\w-]*)\*", line))
        for parent in re.findall(r"every option of \*linkloom (\S+)\*", line):
            inherits[section] = parent
    for command, parent in inherits.items():
        options[command] |= options.get(parent, set())
    return options


def bash_options(path, commands):
    """What the bash completion offers after "-" for each command, and after
    the program's name."""
    script = f"source '{path}'\n"
    for command in commands:
        words = "linkloom -" if command == PROGRAM else f"linkloom {command} -"
        script += (f"COMP_WORDS=({words}); COMP_CWORD=${{#COMP_WORDS[@]}}-1; COMPREPLY=()\n"
                   f"_linkloom; echo \"{command}:${{COMPREPLY[*]}}\"\n")
    script += 'COMP_WORDS=(linkloom ""); COMP_CWORD=1; _linkloom; echo "commands:${COMPREPLY[*]}"\n'
    return parse_lines(subprocess.run(["bash", "--norc", "-c", script], check=True,
                                      capture_output=True, text=True).stdout)


def zsh_options(path, commands):
    """The option specs the zsh completion gives _arguments for each command,
    read by running it with _arguments and _describe replaced by printers."""
    script = r"""
_describe() { print -r -- "commands:${(j: :)${(@)${(P)4}%%:*}}" }
_arguments() {
  local term; local -a found
  for term in "$@"; do
    term=${term#\(*\)}
    term=${term#\*}  # an option that may be given again
    [[ $term == -* && $term != -C ]] && found+=(${term%%[\[=:+]*})
  done
  (( calls += 1 ))
  if (( calls == 1 )); then
    print -r -- "$CHECK_FIRST:${(j: :)found}"
    state=$CHECK_STATE
  else
    print -r -- "${words[1]}:${(j: :)found}"
  fi
  return 1
}
"""
    for command in commands:
        first, state = ("", "") if command == PROGRAM else ("-top", "argument")
        script += (f"calls=0 CHECK_FIRST='{first}' CHECK_STATE={state}; words=({command or 'x'})\n"
                   f"source '{path}'\n")
    script += f"calls=0 CHECK_FIRST=-top CHECK_STATE=command; source '{path}'\n"
    output = subprocess.run(["zsh", "-f", "-c", script], check=True, capture_output=True,
                            text=True).stdout
    return parse_lines(output)


def parse_lines(output):
    found = {}
    for line in output.splitlines():
        name, _, words = line.partition(":")
        if name.startswith("-") or "=" in name:
            continue
        found.setdefault(name, set()).update(words.split())
    commands = found.pop("commands", set())
    return {name: {w for w in words if w.startswith("-")} for name, words in found.items()}, commands


def main():
    linkloom, pending_path, kind, path = sys.argv[1:5]
    pending = set()
    for line in open(pending_path, encoding="utf-8"):
        if line.strip() and not line.startswith("#"):
            pending.add(tuple(line.split()))
    helped = help_options(linkloom)
    problems = []
    for entry in sorted(pending):
        command = entry[0]
        if command in helped and (len(entry) == 1 or entry[1] in helped[command]):
            problems.append(f"--help now lists '{' '.join(entry)}': remove it from {pending_path}")

    every = list(helped) + [entry[0] for entry in pending if entry[0] not in helped]
    if kind == "man":
        described, commands = man_options(path), None
    elif kind == "bash":
        described, commands = bash_options(path, every)
    else:
        described, commands = zsh_options(path, every)
    if commands is not None:
        for command in sorted(set(helped) - {PROGRAM} - commands):
            problems.append(f"command '{command}' is not completed")
        for command in sorted(commands - set(helped) - {e[0] for e in pending}):
            problems.append(f"command '{command}' is completed, but --help does not list it")
    for command in every:
        name = command or "linkloom"
        if (command,) in pending:
            if command not in described:
                problems.append(f"{name}: pending, but not described")
            continue
        if command not in described:
            problems.append(f"{name}: not described")
            continue
        for option in sorted(helped[command] - described[command]):
            problems.append(f"{name} {option}: in --help, not described")
        for option in sorted(described[command] - helped[command]):
            if (command, option) not in pending:
                problems.append(f"{name} {option}: described, not in --help")
    for problem in problems:
        print(f"{kind} {path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
