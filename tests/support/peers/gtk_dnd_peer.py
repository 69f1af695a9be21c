#!/usr/bin/env python3
"""Another program for the drag-and-drop tests: a plain GTK 3 window, as any GTK program's.

  gtk_dnd_peer.py source FILE        a drag of FILE's text (GTK's text forms) starts when the
                                     window is dragged from
  gtk_dnd_peer.py source FILE plain  the same drag offering the one form `text/plain`, FILE's bytes
  gtk_dnd_peer.py target FILE        a drop's text is written to FILE

It prints one line for each thing a test waits for: "window ID" once shown, "over N" for the
N-th position of a drag over it, "dropped ACTION BYTES" once a drop's text was written, "formats
A,B,..." with the forms a drag offered it, and "finished SUCCEEDED" when its own drag ended, 1 when
the target said it took the drop.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkX11, Gtk  # noqa: E402,F401  (GdkX11 gives get_xid)


def say(line):
    print(line, flush=True)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("source", "target"):
        sys.stderr.write("usage: gtk_dnd_peer.py source|target FILE\n")
        return 2
    mode, path = sys.argv[1], sys.argv[2]
    plain_only = len(sys.argv) > 3 and sys.argv[3] == "plain"
    window = Gtk.Window(title="gtk_dnd_peer")
    window.set_default_size(300, 200)
    window.move(700, 100)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label=mode))
    window.add(area)
    window.connect("destroy", Gtk.main_quit)

    if mode == "source":
        with open(path, "rb") as f:
            raw = f.read()
        if plain_only:
            area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                                 [Gtk.TargetEntry.new("text/plain", 0, 0)], Gdk.DragAction.COPY)
        else:
            area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
            area.drag_source_add_text_targets()

        def give(widget, context, data, info, time):
            if plain_only:
                data.set(data.get_target(), 8, raw)
            else:
                data.set_text(raw.decode("utf-8"), -1)

        def ended(widget, context):
            say("finished %d" % (1 if Gdk.drag_drop_succeeded(context) else 0))

        area.connect("drag-data-get", give)
        area.connect("drag-end", ended)
    else:
        # The drop is taken here, not by GTK's default, which says nothing of a text that never came.
        area.drag_dest_set(Gtk.DestDefaults.MOTION | Gtk.DestDefaults.HIGHLIGHT, [],
                           Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
        area.drag_dest_add_text_targets()
        positions = [0]
        entered = [False]

        def motion(widget, context, x, y, time):
            if not entered[0]:
                entered[0] = True
                say("formats " + ",".join(t.name() for t in context.list_targets()))
            positions[0] += 1
            say("over %d" % positions[0])
            return False

        def drop(widget, context, x, y, time):
            widget.drag_get_data(context, widget.drag_dest_find_target(context, None), time)
            return True

        def received(widget, context, x, y, data, info, time):
            text = data.get_text() if data.get_length() >= 0 else None
            raw = (text if text is not None else "").encode("utf-8")
            with open(path, "wb") as f:
                f.write(raw)
            action = context.get_selected_action()
            say("dropped %s %d" % ("move" if action & Gdk.DragAction.MOVE else "copy", len(raw)))
            Gtk.drag_finish(context, text is not None, False, time)

        area.connect("drag-motion", motion)
        area.connect("drag-drop", drop)
        area.connect("drag-data-received", received)

    def shown(widget):
        say("window %d" % widget.get_window().get_xid())

    window.connect("map-event", lambda w, e: shown(w))
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
