"""Writes scene-file objects as readable YAML: containers in block style, leaf objects on one
line each. Objects are plain dicts with the scene-file keys (name, template, position, ...)."""

KEY_ORDER = ["template", "name", "tag", "layer", "active", "position", "rotation", "scale",
             "components", "set", "children"]


def num(v):
    """A float written short: 3 decimals at most, no trailing zeros."""
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    s = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def scalar(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return num(v)
    if isinstance(v, str):
        plain = v and all(c.isalnum() or c in "_./-" for c in v) and not v[0].isdigit() \
            and v not in ("true", "false", "null", "yes", "no", "on", "off")
        return v if plain else '"' + v.replace('\\', '\\\\').replace('"', '\\"') + '"'
    raise TypeError(v)


def flow(v):
    if isinstance(v, dict):
        return "{" + ", ".join(k + ": " + flow(x) for k, x in ordered(v)) + "}"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(flow(x) for x in v) + "]"
    return scalar(v)


def ordered(d):
    keys = [k for k in KEY_ORDER if k in d] + [k for k in d if k not in KEY_ORDER]
    for k in keys:
        key = k if all(c.isalnum() or c == "_" for c in k) else '"' + k + '"'
        yield key, d[k]


def emit_object(obj, indent, first_prefix, out):
    """Writes one object; `first_prefix` is '- ' inside a list or '' for the template root."""
    pad = " " * indent
    if "children" not in obj and "comment" not in obj:
        out.append(pad + first_prefix + flow(obj))
        return
    if obj.get("comment"):
        for line in obj["comment"].split("\n"):
            out.append(pad + "# " + line)
    lead = pad + first_prefix
    inner = pad + (" " * len(first_prefix))
    first = True
    for k, v in ordered(obj):
        if k in ("children", "comment"):
            continue
        out.append((lead if first else inner) + k + ": " + flow(v))
        first = False
    kids = obj.get("children", [])
    if kids:
        out.append((lead if first else inner) + "children:")
        for c in kids:
            emit_object(c, len(inner) + 2, "- ", out)


def template_text(header, obj):
    out = ["# " + line if line else "#" for line in header.strip("\n").split("\n")]
    out.append("object:")
    emit_object(obj, 2, "", out)
    return "\n".join(out) + "\n"
