#!/usr/bin/python3
"""Prints the keys that reach a menu item from the menu bar, read from the program's built-in menu
table (src/app/ui_catalogue.cpp), one line per menu level:

  menu_keys.py CATALOGUE "&View" "Four views : Front/Right/Top/3D"
  alt+v
  Down Down ... Down Return

The texts are the table's own, with their '&'. The bar's menu opens by Alt and its mnemonic; an item
whose mnemonic no other item of its menu shares is chosen by that letter, any other by Down from the
first item (which is active when a menu opens by keyboard; separators are passed over) and Return, or
Right for a submenu. Exits with 1 and a message on the error output when a text is not in the
table.
"""
import re
import sys


def error(text):
    print(text, file=sys.stderr)
    return 1

ROW = re.compile(r'^\s*\{\s*([A-Za-z0-9_]+)\s*,\s*"((?:[^"\\]|\\.)*)"\s*\}')


def read_menus(path):
    """The menu part of the table as a tree: [(text, children or None)] (None marks a separator's
    place as ("", "sep"))."""
    root, stack = [], []
    current = root
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if not m:
                continue
            key, text = m.group(1), m.group(2).encode().decode("unicode_escape")
            if key == "kUITableEnd":
                break
            if key == "kOpen":
                node = (text, [])
                current.append(node)
                stack.append(current)
                current = node[1]
            elif key == "kClose":
                current = stack.pop()
            elif key == "kSep":
                current.append(("", "sep"))
            else:
                current.append((text, None))
    return root


def mnemonic(text):
    """The letter after a single '&' (lower case), or None."""
    i = 0
    while i < len(text) - 1:
        if text[i] == "&":
            if text[i + 1] == "&":
                i += 2
                continue
            return text[i + 1].lower()
        i += 1
    return None


def key_name(letter):
    return letter if letter.isalnum() else {"/": "slash", ".": "period", "-": "minus"}.get(letter, letter)


def main(args):
    if len(args) < 3:
        print(__doc__)
        return 2
    menus = read_menus(args[0])
    path = args[1:]
    bar = [node for node in menus if node[1] != "sep"]
    titles = [text for text, _ in bar]
    if path[0] not in titles:
        return error(f'no menu "{path[0]}" on the bar (the table has {", ".join(titles)})')
    letter = mnemonic(path[0])
    if letter is None:
        return error(f'the menu "{path[0]}" has no mnemonic')
    print(f"alt+{key_name(letter)}")
    items = dict(bar)[path[0]]
    for depth, wanted in enumerate(path[1:]):
        last = depth == len(path) - 2
        entries = [(text, children) for text, children in items if children != "sep"]
        texts = [text for text, _ in entries]
        if wanted not in texts:
            return error(f'no item "{wanted}" in the menu "{path[depth]}"')
        index = texts.index(wanted)
        children = entries[index][1]
        if not last and children is None:
            return error(f'"{wanted}" is no submenu')
        letter = mnemonic(wanted)
        if letter is not None and [mnemonic(t) for t in texts].count(letter) == 1:
            print(key_name(letter))
        else:
            print(" ".join(["Down"] * index + ["Right" if children is not None else "Return"]))
        items = children if children is not None else []
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
