"""A screen reader for the tests: reads and acts on the program's windows over
the accessibility bus, from a process of its own, as Orca does.

It reads one command a line from standard input and answers each with one
line on standard output, which starts with "ok" or "no":

  find WHAT                       whether the element is there
  wait SECONDS WHAT               waits until it is there
  gone SECONDS WHAT               waits until it is no longer there
  press WHAT                      its first action (Press, Toggle, Click)
  action WHAT=NAME                its action of that name
  settext WHAT=TEXT               puts TEXT into an edit field
  actions WHAT                    the names of its actions
  text WHAT                       its name and text, as read
  states WHAT                     the names of its states ("checked", "selected", ...), sorted
  click WHAT                      a click of the mouse's left button on its middle
  key KEYS                        keys typed as on the keyboard ("Escape", "ctrl+End"), to the
                                  window that has the keyboard
  focus SECONDS WHAT              waits until the element the program last reported focused,
                                  since the last command that acted (press, action, settext,
                                  click, key), is WHAT, and stays so for a moment: what a
                                  reader announces as the user moves
  sleep SECONDS
  apps                            the names of the applications on the desktop
  tree                            every line of the windows as read, on one line, " | " between them
  quit

WHAT is "ROLE:NAME", optionally "WINDOW>ROLE:NAME" to look in the window of
that name only (a top-level frame or dialog), and "#N" after NAME for its Nth
match in reading order. Every answer ends with the seconds the command took.
"""
import sys
import time
import warnings

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi names get_action_name deprecated for a get_name that its bindings lack.
warnings.filterwarnings('ignore', category=DeprecationWarning)

# A call to the program waits for its answer this long (milliseconds), not
# the library's 0.8 s: on a loaded machine, or while a job answers between
# its steps, an answer may come late, and a call given up on reads as an
# element that is not there. The tests' own waits bound every command.
Atspi.set_timeout(60000, 60000)

APP = sys.argv[1] if len(sys.argv) > 1 else 'Trovalan'


def app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        try:
            if a is not None and a.get_name() == APP:
                a.clear_cache()
                return a
        except Exception:
            continue
    return None


# A list of thousands of rows is read up to here: what the tests look for
# (buttons, menu items, the first rows) comes before.
MAX_CHILDREN = 200


def children(acc):
    try:
        n = min(acc.get_child_count(), MAX_CHILDREN)
    except Exception:
        return []
    out = []
    for i in range(n):
        try:
            c = acc.get_child_at_index(i)
        except Exception:
            continue
        if c is not None:
            out.append(c)
    return out


def role_name(acc):
    try:
        return acc.get_role_name()
    except Exception:
        return ''


def name_of(acc):
    try:
        return acc.get_name() or ''
    except Exception:
        return ''


def parse(what):
    window = None
    if '>' in what:
        window, _, what = what.partition('>')
    role, _, name = what.partition(':')
    nth = 1
    head, sep, tail = name.rpartition('#')
    if sep and tail.isdigit() and int(tail) >= 1:
        name, nth = head, int(tail)
    return window, role.strip(), name.strip(), nth


def find(what):
    window, role, name, nth = parse(what)
    root = app()
    if root is None:
        return None
    tops = children(root)
    if window is not None:
        tops = [t for t in tops if name_of(t) == window]
    seen = [0]

    def walk(acc, depth):
        if depth > 40:
            return None
        if role_name(acc) == role and name_of(acc) == name:
            seen[0] += 1
            if seen[0] == nth:
                return acc
        for c in children(acc):
            hit = walk(c, depth + 1)
            if hit is not None:
                return hit
        return None

    for t in tops:
        hit = walk(t, 0)
        if hit is not None:
            return hit
    return None


def text_of(acc):
    try:
        if 'Text' in acc.get_interfaces():
            return Atspi.Text.get_text(acc, 0, min(Atspi.Text.get_character_count(acc), 300))
    except Exception:
        pass
    return ''


def tree():
    lines = []

    def walk(acc, depth):
        if depth > 40:
            return
        line = '  ' * depth + role_name(acc) + ': ' + repr(name_of(acc))
        txt = text_of(acc)
        if txt and txt != name_of(acc):
            line += ' text=' + repr(txt)
        lines.append(line)
        for c in children(acc):
            walk(c, depth + 1)

    root = app()
    if root is not None:
        walk(root, 0)
    return ' | '.join(lines)


# The keys "key" types, by their X key symbols; a modifier is held by its key
# code on the X server the tests start (Control_L is 37 there).
KEYSYMS = {'Escape': 0xff1b, 'Return': 0xff0d, 'Home': 0xff50, 'End': 0xff57, 'Up': 0xff52, 'Down': 0xff54,
           'Left': 0xff51, 'Right': 0xff53, 'Page_Up': 0xff55, 'Page_Down': 0xff56}
MODIFIER_KEYCODES = {'ctrl': 37}


# The elements the program reported focused (ROLE:NAME, and the window they
# are in), oldest first, since the last command that acted.
focused = []


def window_of(acc):
    try:
        for _ in range(40):
            parent = acc.get_parent()
            if parent is None or role_name(parent) == 'application':
                return name_of(acc)
            acc = parent
    except Exception:
        pass
    return ''


def on_focus(event):
    # Read as the event comes, as a reader announces it: the name the element
    # has then, not one read before.
    source = event.source
    if event.detail1 != 1 or source is None:
        return
    try:
        source.clear_cache()
    except Exception:
        pass
    focused.append((window_of(source), role_name(source) + ':' + name_of(source)))


def take_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def pause(seconds):
    # Events are taken meanwhile, each soon after it came.
    end = time.monotonic() + seconds
    while True:
        take_events()
        left = end - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.05))


def last_focused(what):
    take_events()
    if not focused:
        return False, 'nothing'
    window, element = focused[-1]
    wanted_window, role, name, _ = parse(what)
    there = element == role + ':' + name and wanted_window in (None, window)
    return there, window + '>' + element


def wait_focus(seconds, what):
    end = time.monotonic() + seconds
    while True:
        there, last = last_focused(what)
        if there:
            # Still the last a moment later: no other element took it after.
            pause(0.5)
            there, last = last_focused(what)
            if there:
                return 'ok'
        if time.monotonic() > end:
            return 'no timeout, last focused: ' + last
        pause(0.1)


def type_keys(keys):
    *modifiers, key = keys.split('+')
    if key not in KEYSYMS or any(m not in MODIFIER_KEYCODES for m in modifiers):
        return 'no unknown key'
    done = True
    for m in modifiers:
        done = Atspi.generate_keyboard_event(MODIFIER_KEYCODES[m], None, Atspi.KeySynthType.PRESS) and done
    done = Atspi.generate_keyboard_event(KEYSYMS[key], None, Atspi.KeySynthType.SYM) and done
    for m in reversed(modifiers):
        done = Atspi.generate_keyboard_event(MODIFIER_KEYCODES[m], None, Atspi.KeySynthType.RELEASE) and done
    return 'ok done' if done else 'no refused'


def click(acc):
    if 'Component' not in acc.get_interfaces():
        return 'no no place'
    r = Atspi.Component.get_extents(acc, Atspi.CoordType.SCREEN)
    return 'ok done' if Atspi.generate_mouse_event(r.x + r.width // 2, r.y + r.height // 2, 'b1c') else 'no refused'


def do_action(acc, wanted):
    if 'Action' not in acc.get_interfaces():
        return 'no action'
    for i in range(Atspi.Action.get_n_actions(acc)):
        if wanted is None or Atspi.Action.get_action_name(acc, i) == wanted:
            return 'done' if Atspi.Action.do_action(acc, i) else 'refused'
    return 'no action ' + str(wanted)


def run(line):
    cmd, _, rest = line.partition(' ')
    if cmd in ('press', 'action', 'settext', 'click', 'key'):
        take_events()
        focused.clear()
    if cmd == 'focus':
        seconds, _, what = rest.partition(' ')
        return wait_focus(float(seconds), what)
    if cmd == 'tree':
        return 'ok ' + tree()
    if cmd == 'apps':
        desktop = Atspi.get_desktop(0)
        return 'ok ' + ' '.join(repr(name_of(a)) for a in children(desktop))
    if cmd in ('wait', 'gone'):
        seconds, _, what = rest.partition(' ')
        end = time.monotonic() + float(seconds)
        while True:
            there = find(what) is not None
            if there == (cmd == 'wait'):
                return 'ok'
            if time.monotonic() > end:
                return 'no timeout'
            pause(0.1)
    if cmd == 'sleep':
        pause(float(rest))
        return 'ok'
    if cmd == 'find':
        return 'ok' if find(rest) is not None else 'no missing'
    if cmd in ('press', 'action', 'settext'):
        what, value = rest, None
        if cmd != 'press':
            what, _, value = rest.partition('=')
        acc = find(what)
        if acc is None:
            return 'no missing'
        if cmd == 'settext':
            if 'EditableText' not in acc.get_interfaces():
                return 'no not editable'
            return 'ok done' if Atspi.EditableText.set_text_contents(acc, value) else 'ok refused'
        result = do_action(acc, value)
        return ('ok ' if result in ('done', 'refused') else 'no ') + result
    if cmd == 'actions':
        acc = find(rest)
        if acc is None:
            return 'no missing'
        if 'Action' not in acc.get_interfaces():
            return 'ok'
        return 'ok ' + ' '.join(Atspi.Action.get_action_name(acc, i) for i in range(Atspi.Action.get_n_actions(acc)))
    if cmd == 'click':
        acc = find(rest)
        return 'no missing' if acc is None else click(acc)
    if cmd == 'key':
        return type_keys(rest)
    if cmd == 'states':
        acc = find(rest)
        if acc is None:
            return 'no missing'
        states = acc.get_state_set().get_states()
        return ('ok ' + ' '.join(sorted(s.value_nick for s in states))).rstrip()
    if cmd == 'text':
        acc = find(rest)
        if acc is None:
            return 'no missing'
        return 'ok ' + repr(name_of(acc)) + ' ' + repr(text_of(acc))
    return 'no unknown command'


def main():
    listener = Atspi.EventListener.new(on_focus)
    listener.register('object:state-changed:focused')
    for line in sys.stdin:
        line = line.rstrip('\n')
        if not line:
            continue
        if line == 'quit':
            break
        start = time.monotonic()
        try:
            answer = run(line)
        except Exception as e:  # the program went away, an answer that never came
            answer = 'no ' + type(e).__name__ + ': ' + str(e).replace('\n', ' ')
        print(answer + ' (%.2fs)' % (time.monotonic() - start), flush=True)


if __name__ == '__main__':
    main()
