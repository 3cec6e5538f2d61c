#!/usr/bin/python3
# Reads what an app's dialogs show, through the accessibility tree (AT-SPI), for
# tests/e2e/nativeDialogs.mjs. One request per line on stdin, {"pid": N}; one answer per line on
# stdout: {"ok": true, "windows": [...]} with every top-level window of that process, or
# {"ok": false, "error": "..."}. A window lists what is on screen in it: its text fields, buttons
# and labels, and the widget with the keyboard focus.
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

State = Atspi.StateType
WIDGETS = [Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT, Atspi.Role.PUSH_BUTTON, Atspi.Role.LABEL]


def rule(states, roles):
    return Atspi.MatchRule.new(
        Atspi.StateSet.new(states), Atspi.CollectionMatchType.ALL,
        {}, Atspi.CollectionMatchType.NONE,
        roles, Atspi.CollectionMatchType.ANY,
        [], Atspi.CollectionMatchType.NONE, False)


SHOWN = rule([State.SHOWING], WIDGETS)
FOCUSED = rule([State.FOCUSED], [])


def matches(window, match_rule):
    return Atspi.Collection.get_matches(window, match_rule, Atspi.CollectionSortOrder.CANONICAL, 0, True)


def text_of(accessible):
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def mnemonic_of(accessible):
    if "Action" not in accessible.get_interfaces() or Atspi.Action.get_n_actions(accessible) == 0:
        return ""
    return Atspi.Action.get_key_binding(accessible, 0) or ""


def describe(window):
    states = window.get_state_set()
    shown = {
        "role": window.get_role_name(),
        "showing": states.contains(State.SHOWING),
        "active": states.contains(State.ACTIVE),
        "fields": [],
        "buttons": [],
        "labels": [],
        "focused": None,
    }
    if not shown["showing"]:
        return shown
    focused = matches(window, FOCUSED)
    if focused:
        widget = focused[0]
        widget_states = widget.get_state_set()
        shown["focused"] = {
            "role": widget.get_role_name(),
            "name": widget.get_name(),
            "showing": widget_states.contains(State.SHOWING),
        }
    if shown["role"] == "frame":
        # The main window holds the page; its widgets are the page's business.
        return shown
    for widget in matches(window, SHOWN):
        role = widget.get_role_name()
        widget_states = widget.get_state_set()
        if role in ("text", "password text"):
            shown["fields"].append({
                "text": text_of(widget),
                "focused": widget_states.contains(State.FOCUSED),
                "enabled": widget_states.contains(State.SENSITIVE),
            })
        elif role == "push button":
            shown["buttons"].append({
                "name": widget.get_name(),
                "enabled": widget_states.contains(State.SENSITIVE),
                "focused": widget_states.contains(State.FOCUSED),
                "default": widget_states.contains(State.IS_DEFAULT),
                "keys": mnemonic_of(widget),
            })
        else:
            shown["labels"].append(text_of(widget))
    return shown


def windows_of(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None or app.get_process_id() != pid:
            continue
        # Read everything afresh: a cached state could say a widget shows when it no longer does.
        app.clear_cache()
        return [describe(app.get_child_at_index(child)) for child in range(app.get_child_count())]
    raise LookupError(f"process {pid} is not on the accessibility bus (was it started with the bridge on?)")


def main():
    # A busy app may take a while to answer; the caller keeps its own deadline.
    Atspi.set_timeout(20_000, 20_000)
    for line in sys.stdin:
        try:
            answer = {"ok": True, "windows": windows_of(json.loads(line)["pid"])}
        except Exception as error:  # noqa: BLE001 - every failure goes back to the caller as text
            answer = {"ok": False, "error": f"{type(error).__name__}: {error}"}
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
