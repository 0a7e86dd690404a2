"""Annotations in the real client's capture: a rectangle drawn, undone and
redone, and a text typed with the text tool (Chinese included), reach the
picture that a double-click copies; nothing else does."""

from harness import wait_until
from test_capture import captures, open_by_hot_key, png_pixels, root_pixels, settled_pixels, start, wait_closed

RED = (255, 0, 0)

# The selection, in screen pixels, and a point inside it away from any stroke.
LEFT, TOP, RIGHT, BOTTOM = 400, 300, 800, 600
INSIDE = (600, 580)

# Toolbar buttons by their left edge in twips; they are 16 px wide, 5 px from the top.
RECTANGLE, TEXT, ARROW, UNDO, REDO = 100, 860, 1220, 1700, 2070


def round_half_even(v):
    return round(v)  # Python rounds halves to even, as the client does


def button(twips):
    """Screen centre of a toolbar button: the bar stands right-aligned 4 px
    under the selection."""
    bar_left = round_half_even(RIGHT - 3620 / 15)
    bar_top = BOTTOM + 4
    return bar_left + round_half_even(twips / 15) + 8, bar_top + 5 + 8


def select(desktop, client):
    """Opens a capture, draws the selection and clicks inside it (so that a
    double-click later copies it); returns the screen under the selection."""
    before = settled_pixels(desktop.display, LEFT, TOP, RIGHT - LEFT, BOTTOM - TOP)
    open_by_hot_key(desktop, client)
    desktop.drag(LEFT, TOP, RIGHT, BOTTOM)
    desktop.click(*INSIDE)
    return before


def copy_by_double_click(desktop, client):
    desktop.move_pointer(*INSIDE)
    desktop.xdotool("click", "--repeat", 2, "--delay", 60, 1)
    wait_closed(desktop, client)
    return png_pixels(wait_until(desktop.clipboard_image, 5, what="a picture on the clipboard"))


def type_into_box(desktop, text, x, y):
    """Types red text into the text box at (x, y) one character at a time, each
    once the box shows the one before. xdotool types a character missing from
    the keyboard map by mapping it to a spare key for a moment; a client that
    reads the map a moment too late sees no character, so one that does not
    show is typed again. A character shows as new red pixels over several
    columns (the blinking cursor is one column)."""
    def red():
        rows = root_pixels(desktop.display, x, y, 160, 24)
        return {(cx, cy) for cy, row in enumerate(rows) for cx, pixel in enumerate(row) if pixel == RED}

    for ch in text:
        for _ in range(3):
            last = red()
            desktop.xdotool("type", "--delay", "100", ch)
            try:
                wait_until(lambda: len({cx for cx, _ in red() - last}) >= 3, 2, what="%r in the text box" % ch)
                break
            except AssertionError:
                continue
        else:
            raise AssertionError("%r never showed in the text box" % ch)


def outline(rows, left, top, right, bottom, colour):
    for x in range(left, right + 1):
        rows[top][x] = rows[bottom][x] = colour
    for y in range(top, bottom + 1):
        rows[y][left] = rows[y][right] = colour


def test_rectangle_drawn_undone_and_redone_is_in_the_copy(desktop, client_folder, start_client):
    client, _ = start(desktop, client_folder, start_client)
    desktop.set_clipboard_text("before")
    before = select(desktop, client)

    desktop.click(*button(RECTANGLE))
    desktop.drag(450, 350, 650, 500)
    desktop.click(*button(UNDO))
    desktop.click(*button(REDO))
    copied = copy_by_double_click(desktop, client)

    expected = [list(row) for row in before]
    outline(expected, 450 - LEFT, 350 - TOP, 650 - LEFT, 500 - TOP, RED)
    # The first click of the double click commits a rectangle of one pixel.
    expected[INSIDE[1] - TOP][INSIDE[0] - LEFT] = RED
    assert (len(copied[0]), len(copied)) == (RIGHT - LEFT, BOTTOM - TOP)
    assert copied == expected
    assert client.running()


def test_text_typed_with_the_text_tool_is_in_the_copy(desktop, client_folder, start_client):
    client, _ = start(desktop, client_folder, start_client)
    before = select(desktop, client)

    desktop.click(*button(TEXT))
    desktop.click(450, 350)  # places the text box there
    type_into_box(desktop, "标注ok", 450, 350)
    desktop.click(700, 400)  # draws the text where the box stands
    assert captures(desktop, client)
    # With the text tool a click places a new box under the pointer, which would
    # take the double click's second half; the arrow's one-point stroke draws
    # nothing.
    desktop.click(*button(ARROW))
    copied = copy_by_double_click(desktop, client)

    changed = [(x, y) for y, row in enumerate(copied) for x, pixel in enumerate(row) if pixel != before[y][x]]
    assert changed, "no text in the copy"
    xs = [x for x, _ in changed]
    ys = [y for _, y in changed]
    box_left, box_top = 450 - LEFT, 350 - TOP
    # All of it in one line from the box's corner, in red.
    assert box_left <= min(xs) and box_top <= min(ys) and max(ys) < box_top + 20, (min(xs), min(ys), max(ys))
    assert any(copied[y][x] == RED for x, y in changed)
    # The two Chinese characters come first and are drawn (about 15 px each at
    # the start size), then the Latin letters.
    assert any(x < box_left + 14 for x in xs), "the first character is missing"
    assert any(box_left + 16 <= x < box_left + 28 for x in xs), "the second character is missing"
    assert max(xs) >= box_left + 36, "the Latin letters are missing"
