#!/usr/bin/python3
"""Prints what a screen reader sees of one process: every accessible object of its
windows, one JSON object a line, through the accessibility bus (pyatspi).

Usage: accessibletree.py PID [SECONDS]. Waits up to SECONDS (10) for the process
to appear on the bus. Exit status 2 when it never does, 3 without pyatspi."""
import json
import sys
import time

try:
    import pyatspi
except ImportError:
    sys.exit(3)


def find_application(pid, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def describe(node, depth, path):
    item = {"depth": depth, "path": path, "role": node.getRoleName(), "name": node.name or "",
            "description": node.description or ""}
    states = node.getState()
    item["states"] = sorted(pyatspi.stateToString(s) for s in states.getStates())
    try:
        value = node.queryValue()
        item["value"] = value.currentValue
        item["maximum"] = value.maximumValue
    except NotImplementedError:
        pass
    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                labels.append(relation.getTarget(i).name or "")
    if labels:
        item["labelledBy"] = labels
    return item


def walk(node, depth, path, out):
    out.append(describe(node, depth, path))
    for index in range(min(node.childCount, 500)):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, path + [index], out)


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    app = find_application(pid, seconds)
    if app is None:
        sys.exit(2)
    out = []
    walk(app, 0, [], out)
    for item in out:
        print(json.dumps(item, ensure_ascii=False))


main()
