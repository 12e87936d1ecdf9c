#!/usr/bin/env python3
"""The member-by-member table of what a camera SDK's camlink_host_sdk.h must
declare, generated from the compile-time contract check
(port/host_contract.cpp) and the default adapters (port/host_adapters.h), so
the guide cannot drift from what the build demands.

    scripts/host_table.py            rewrite the table in docs/host-integration.md
    scripts/host_table.py --check    fail when the table there differs
    scripts/host_table.py --print    print the table
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CONTRACT = ROOT / "port" / "host_contract.cpp"
ADAPTERS = ROOT / "port" / "host_adapters.h"
GUIDE = ROOT / "docs" / "host-integration.md"
BEGIN = "<!-- host-table:begin (scripts/host_table.py writes this part) -->"
END = "<!-- host-table:end -->"

CHECKS = ("CAMLINK_HOST_OPERATION", "CAMLINK_HOST_LEVEL", "CAMLINK_HOST_CONSTANT",
          "CAMLINK_HOST_ADAPTER")
GROUP = re.compile(r"#if !defined\((CAMLINK_HOST_ADAPTS_\w+)\)")


def balanced(text, start):
    """The text between the parenthesis at `start` and its match."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    raise ValueError("unbalanced parenthesis at %d" % start)


def split_arguments(text):
    """Top-level comma-separated arguments."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(" ".join(current.split()))
            current = ""
        else:
            current += ch
    parts.append(" ".join(current.split()))
    return parts


def statements(text):
    """(kind, arguments or message, adapter group) for every check at the top
    level of the contract, in file order."""
    out = []
    group = None
    lines = text.split("\n")
    offsets = []
    at = 0
    for line in lines:
        offsets.append(at)
        at += len(line) + 1
    for number, line in enumerate(lines):
        stripped = line.strip()
        match = GROUP.match(stripped)
        if match:
            group = match.group(1)
            continue
        if stripped.startswith("#endif"):
            group = None
            continue
        for kind in CHECKS:
            if line.startswith(kind + "("):
                body = balanced(text, offsets[number] + len(kind))
                out.append((kind, split_arguments(body), group))
        if line.startswith("static_assert("):
            body = balanced(text, offsets[number] + len("static_assert"))
            message = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', body))
            out.append(("static_assert", message, group))
    return out


def virtual_members(text):
    """{(class, member)} of the probes that override what must be virtual."""
    found = set()
    probe = r"struct VirtualIn\w+ : (?:Probed<\w+, (\w+)>|(\w+)) \{(.*?)\n\};"
    for match in re.finditer(probe, text, re.S):
        klass = match.group(1) or match.group(2)
        for member in re.findall(r"(\w+)\([^()]*\) (?:const )?override;", match.group(3)):
            found.add((klass, member))
    return found


def adapter_groups(text):
    """{adapter name: group} from the default adapters' #if blocks."""
    groups, group = {}, None
    for line in text.split("\n"):
        match = GROUP.match(line.strip())
        if match:
            group = match.group(1)
        elif line.startswith("#endif"):
            group = None
        elif group:
            for name in re.findall(r"^inline [\w:*&<> ]+?[ *&](\w+)\(", line):
                groups[name] = group
            for name in re.findall(r"^class (\w+) :", line):
                groups[name] = group
    return groups


def placeholders(contract):
    """[(name, meaning)] of the stand-in result types, from the contract's
    own comment that explains them."""
    found = re.findall(r"^//   (\w+) +(.+)$", contract, re.M)
    if not found:
        raise SystemExit("host_table: no result placeholders explained in %s" % CONTRACT)
    return found


def declaration(klass, member, pointer_type):
    """`int (CClip::*)(unsigned long&) const` as `int GetDuration(unsigned long&) const`."""
    match = re.match(r"(.*?)\s*\((\w+::)?\*\)\s*\((.*)\)(\s*const)?$", pointer_type)
    if not match:
        raise ValueError("unparsed operation type: " + pointer_type)
    result, owner, params, const = match.groups()
    text = "%s %s(%s)%s" % (result, member, params, const or "")
    return text if owner else "static " + text


def short(name):
    return name.split("::")[-1]


def table():
    contract = CONTRACT.read_text()
    virtual = virtual_members(contract)
    groups = adapter_groups(ADAPTERS.read_text())
    members, constants, adapters, requirements = [], [], [], []
    count = 0
    for kind, value, group in statements(contract):
        if kind in ("CAMLINK_HOST_OPERATION", "CAMLINK_HOST_LEVEL"):
            if kind == "CAMLINK_HOST_LEVEL":
                _, member, pointer_type = value
                klass = "COutputLog"
            else:
                _, klass, member, pointer_type = value
            text = declaration(klass, member, pointer_type)
            if (short(klass), member) in virtual:
                text = "virtual " + text
            where = "by the default adapters (`%s` not defined)" % group if group else "always"
            members.append((klass, member, text, where))
        elif kind == "CAMLINK_HOST_CONSTANT":
            _, klass, member, type_name = value
            constants.append((klass, member, "static %s %s" % (type_name, member)))
        elif kind == "CAMLINK_HOST_ADAPTER":
            _, result, name, params = value[:4]
            adapters.append((name, params, result, groups.get(name, "?")))
        else:
            if value.startswith("host "):
                requirements.append(value)
            continue
        count += 1
    uses = sum(len(re.findall(r"^%s\(" % kind, contract, re.M)) for kind in CHECKS)
    if uses != count:
        raise SystemExit("host_table: %d checks in %s, %d in the table" % (uses, CONTRACT, count))

    out = ["| Class and scope | Member | Declared as | Checked |", "|---|---|---|---|"]
    for klass, member, text, where in members:
        out.append("| `%s` | `%s` | `%s` | %s |" % (klass, member, text, where))
    for klass, member, text in constants:
        out.append("| `%s` | `%s` | `%s` | always |" % (klass, member, text))
    out += ["", "Where a result (or the logger's line) is not a type by name, the library "
            "takes any of several:", ""]
    out += ["- `%s`: %s" % (name, text) for name, text in placeholders(contract)]
    out += ["- `Pair3D`: the SDK's 3D pair class, `I3DPair` unless the seam names it "
            "(`CAMLINK_HOST_NAMES_PAIR_3D`)"]
    out += ["", "Adapters (namespace `camlink::host`, `port/host_adapters.h`; a group is "
            "replaced by defining its macro in the seam's `camlink_host_adapters.h`):", "",
            "| Adapter | Parameters | Result | Group |", "|---|---|---|---|"]
    for name, params, result, group in adapters:
        out.append("| `%s` | `%s` | `%s` | `%s` |" % (name, params, result, group))
    for name in ("ConditionBase", "CompareBase"):
        if name in groups:
            out.append("| `%s<Derived>` | class template | the library's %s | `%s` |" % (
                name, "condition" if name == "ConditionBase" else "order", groups[name]))
    out += ["", "Further requirements, as the build states them when one is not met:", ""]
    out += ["- %s" % text.replace("\\\"", "\"") for text in requirements]
    return "\n".join(out) + "\n"


def main(argv):
    generated = table()
    if argv[1:] == ["--print"]:
        sys.stdout.write(generated)
        return 0
    guide = GUIDE.read_text()
    if BEGIN not in guide or END not in guide:
        print("host_table: %s has no table markers" % GUIDE, file=sys.stderr)
        return 1
    head, rest = guide.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    updated = head + BEGIN + "\n\n" + generated + "\n" + END + tail
    if argv[1:] == ["--check"]:
        if updated != guide:
            print("host_table: the host table in %s is out of date; run scripts/host_table.py"
                  % GUIDE.relative_to(ROOT), file=sys.stderr)
            return 1
        print("host_table: %s matches port/host_contract.cpp" % GUIDE.relative_to(ROOT))
        return 0
    if argv[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    GUIDE.write_text(updated)
    print("host_table: %s rewritten" % GUIDE.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
