#!/usr/bin/env python3
"""Lists the sites where a user's code may free the object that is running, and the flags set by hand.

python3 cmake/checkhandlersites.py --source <checkout> [--list] LIBRARY...   (LIBRARY: a folder of src/)

A site is one of three kinds, found textually in the .cpp and .h files of each library (comments and string
literals are blanked first; only code inside a function or lambda body counts):

  handler  a call of a user handler: `OnX(`, `FOnX(`, `obj->OnX(`, `obj.OnX(` where OnX (On + capital) is
           declared somewhere under src/ as a data member, not a method (`TNotifyEvent OnClick;`,
           `std::function<...> OnChange = ...;`), or a handler handed to a call (`Fire(OnPopup)`); a
           control's `Click()`, which runs its OnClick; and, one level deep, a call of a function of the
           scanned libraries whose body calls a handler directly (`Change()` firing OnChange): by name when
           every function of that name does, or of the calling function's own class, or qualified
           (`TBase::Change(`). Assignments and tests (`OnX = ...`, `if (OnX)`) are no calls.
  loop     a nested event loop: `.exec(`, `->exec(`, `exec()`, `X::exec(`; `processEvents(`; the static
           boxes and dialogs of QMessageBox, QFileDialog, QColorDialog, QFontDialog, QInputDialog; the
           project's message, file and wait helpers (LOOP_HELPERS below); and every function of the scanned
           libraries whose body holds a loop site, found again and again until no new name turns up
           (a call by name, `Name(`, `x->Name(`, `X::Name(`).
  flag     a member flag or counter (`FName`, `obj->FName`, `d->Name`) set (`= true`, `++`, `+= 1`) and
           cleared (`= false`, `--`, `-= 1`) on separate statements of one function, its lambdas included.

A handler or loop site passes when one of these holds:
  returns  nothing after the call touches the object: walking on from the call to the end of its function
           or lambda, or to a `return`/`throw` at the call's own level (a call inside a `return` statement:
           the rest of that statement) (not one of an `if` met on the way;
           skipping the `else` and `catch` branches the call is not in; jumping out of a `switch` or loop at
           a `break`; a call in an `if` condition runs both branches), no code names `this`, `d->`, a member
           `F...`, calls an unqualified function that is not a free function of the scanned sources (a
           method, then) or calls a base class's method (`T...::name(`, `QWidget::name(`). A loop's own
           header around the call counts as code after it.
  guarded  a guard taken before the call in the function (a local `QPointer`, `QWeakPointer`,
           `std::weak_ptr` or `T...Guard`) is named after the call before anything touches the object
           (`if (!alive) return;`).
  noted    a comment starting `// lifetime:` on the call's line or the line just above says why it is safe.
A flag site passes when it is cleared inside a scope guard's lambda (qScopeGuard, QScopeGuard, scope_exit),
or a comment starting `// flag:` is on the line that sets it or the line just above. A flag held by a scope
guard object (QScopedValueRollback, TRaise) is never set by hand and so is no site.

The check is textual: it sees no member read without the F prefix, no call through a copy of a handler,
and no site reached through a method other than those above. The table tests hold that the guards work.
"""

import argparse
import bisect
import os
import re
import sys

# Helpers of the project (and Qt names) that run a modal box, a dialog or a waiting loop.
LOOP_HELPERS = [
    "ShowMessage", "ShowInfo", "ShowErr", "ShowError", "ShowAlert", "ShowQuestion", "AskQuestion",
    "ExecMessageBox", "MessageDlg", "ChooseFile", "ChooseColor", "ChooseFont", "WaitWithHourglass",
    "processEvents",
]
# Qt classes whose static functions called after a site touch no object of ours.
STATIC_QT = {
    "QString", "QStringList", "QCoreApplication", "QApplication", "QGuiApplication", "QMessageBox", "QDateTime",
    "QDate", "QTime", "QMetaObject", "QTimer", "QObject", "QFileInfo", "QDir", "QFile", "QCursor", "QToolTip",
    "QColor", "QFont", "QPixmap", "QImage", "QPoint", "QPointF", "QRect", "QRectF", "QSize", "QKeySequence",
    "QLocale", "QUrl", "QVariant", "QByteArray", "QRegularExpression", "QStandardPaths", "QFileDialog",
    "QColorDialog", "QFontDialog", "QInputDialog", "QThread", "QElapsedTimer", "QUuid", "QChar", "QFontMetrics",
    "QDrag", "QMimeData", "QClipboard", "QScreen", "QStyle", "QPainter", "QBrush", "QPen", "QTextCursor",
}
KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "catch", "throw", "static_cast", "dynamic_cast",
    "const_cast", "reinterpret_cast", "qobject_cast", "alignof", "decltype", "noexcept", "new", "delete",
    "typeid", "co_return", "do", "else", "case", "default", "try", "auto", "void", "int", "bool", "char",
    "double", "float", "long", "short", "unsigned", "signed", "static_assert", "Q_UNUSED", "Q_ASSERT",
    "Q_ASSERT_X", "defined", "operator", "const", "explicit", "emit_unused",
}
SOURCE_EXT = (".cpp", ".h")
# The libraries whose functions are looked up by name, whichever are checked.
DEFAULT_LIBRARIES = ["controls", "skin", "richtext", "app"]


BLANKED = re.compile(r"//[^\n]*|/\*.*?\*/|(?<![\w])R\"([^()\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|"
                     r"(?<![\w])'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M | re.S)


NEWLINE = re.compile(r"\n")


def blank(text):
    """Returns the text with comments, string and char literals and preprocessor lines blanked (lengths and
    line breaks kept), and the line numbers (1-based) carrying a `// lifetime:` and a `// flag:` note."""
    lifetime, flag = set(), set()
    newlines = [m.start() for m in NEWLINE.finditer(text)]

    def repl(m):
        t = m.group(0)
        if t.startswith("//"):
            note = t[2:].strip()
            if note.startswith(("lifetime:", "flag:")):
                line = bisect.bisect_left(newlines, m.start()) + 1
                (lifetime if note.startswith("lifetime:") else flag).add(line)
            return " " * len(t)
        if t[0] in "\"'R":
            # Keep the quotes, so that a string stays one token.
            if len(t) < 2:
                return t
            inner = " " * (len(t) - 2) if "\n" not in t else re.sub(r"[^\n]", " ", t[1:-1])
            return t[0] + inner + t[-1]
        return " " * len(t) if "\n" not in t else re.sub(r"[^\n]", " ", t)

    return BLANKED.sub(repl, text), lifetime, flag


class Block:
    __slots__ = ("start", "end", "kind", "head", "name", "parent", "unit")

    def __init__(self, start, kind, head, name, parent):
        self.start, self.end, self.kind, self.head, self.name, self.parent = start, None, kind, head, name, parent
        self.unit = None


LAMBDA_HEAD = re.compile(r"\]\s*(\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))?\s*(?:mutable\s*|constexpr\s*|noexcept\s*)*"
                         r"(->\s*[^{;=]*)?\s*$", re.S)
SCOPE_HEAD = re.compile(r"(^|[\s:;])(namespace|class|struct|union|enum)\b[^()]*$|^\s*extern\s*\"\s*\"\s*$", re.S)
CONTROL_HEAD = re.compile(r"^\s*(?:\w+\s*:(?!:)\s*)*(if|else|for|while|do|switch|try|catch|case|default)\b", re.S)


def function_name(head):
    depth = 0
    for k, ch in enumerate(head):
        if ch == "(":
            if depth == 0:
                m = re.search(r"([\w:~]+)\s*$", head[:k])
                return m.group(1) if m else ""
            depth += 1
        elif ch == ")":
            depth -= 1
    return ""


BRACES = re.compile(r"[{};]")


def blocks_of(code):
    """The brace blocks of a blanked file. Kinds: scope (namespace, class, enum), function, lambda, control,
    other (plain blocks, initialisers)."""
    result = []
    stack = []
    boundary = 0
    for brace in BRACES.finditer(code):
        i, ch = brace.start(), brace.group(0)
        if ch == "{":
            head = code[boundary:i]
            parent = stack[-1] if stack else None
            in_unit = parent is not None and parent.unit is not None
            if LAMBDA_HEAD.search(head) and "[" in head:
                kind = "lambda"
            elif not in_unit and SCOPE_HEAD.search(head):
                kind = "scope"
            elif not in_unit:
                kind = "function" if "(" in head and not re.search(r"=\s*$", head) else "other"
            elif CONTROL_HEAD.search(head):
                kind = "control"
            else:
                kind = "other"
            b = Block(i, kind, head, function_name(head) if kind == "function" else "", parent)
            if kind in ("function", "lambda"):
                b.unit = b
            elif parent is not None:
                b.unit = parent.unit
            stack.append(b)
            result.append(b)
            boundary = i + 1
        elif ch == "}":
            if stack:
                stack.pop().end = i
            boundary = i + 1
        elif ch == ";":
            boundary = i + 1
    for b in stack:
        b.end = len(code)
    return result


def outer_function(block):
    while block is not None and block.kind != "function":
        block = block.parent
    return block


def class_of(func):
    """The class a function belongs to: its qualifier, or the class whose body holds it."""
    if func is None:
        return ""
    if "::" in func.name:
        return func.name.rsplit("::", 1)[0].split("::")[-1]
    p = func.parent
    while p is not None:
        m = re.search(r"\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::[^{]*)?$", p.head)
        if p.kind == "scope" and m:
            return m.group(1)
        p = p.parent
    return ""


def qualified_name(func):
    return f"{class_of(func)}::{func.name.split('::')[-1]}"


def matching_paren(code, open_pos):
    depth = 0
    for k in range(open_pos, len(code)):
        if code[k] in "([{":
            depth += 1
        elif code[k] in ")]}":
            depth -= 1
            if depth == 0:
                return k
    return len(code) - 1


class Source:
    def __init__(self, path, rel, library):
        self.path, self.rel, self.library = path, rel, library
        with open(path, encoding="utf-8", errors="replace") as f:
            self.text = f.read()
        self.code, self.lifetime, self.flagnote = blank(self.text)
        self.lines = self.text.split("\n")
        self.line_starts = [0] + [m.end() for m in NEWLINE.finditer(self.text)]
        self.blocks = blocks_of(self.code)
        self.starts = [b.start for b in self.blocks]

    def line_of(self, pos):
        lo, hi = 0, len(self.line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.line_starts[mid] <= pos:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def block_at(self, pos):
        k = bisect.bisect_left(self.starts, pos) - 1
        b = self.blocks[k] if k >= 0 else None
        while b is not None and not (b.start < pos < b.end):
            b = b.parent
        return b

    def unit_at(self, pos):
        b = self.block_at(pos)
        return b.unit if b is not None else None


def library_files(source, library):
    root = os.path.join(source, "src", library)
    for d, _, files in os.walk(root):
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                path = os.path.join(d, name)
                yield path, os.path.relpath(path, source)


HANDLER_DECL = re.compile(r"\b(F?On[A-Z]\w*)\s*(?:=[^;(){}]*(?:\{[^;]*\})?|\{[^;]*\})?\s*;")
TYPE_BEFORE = re.compile(r"(?:>|\)|\b(?!return\b|delete\b)[A-Za-z_][\w:]*)\s*[*&]?\s*$")


def handler_names(source, sources):
    """Names of handler members: `Type OnX;`, `Type OnX = ...;`, `Type OnX{...};` in any header of src/
    and in the sources checked."""
    names = set()
    for s in sources:
        if s.rel.endswith(".cpp") and "On" in s.text:
            for m in HANDLER_DECL.finditer(s.code):
                if TYPE_BEFORE.search(s.code, max(0, m.start() - 60), m.start()):
                    names.add(m.group(1))
    for d, _, files in os.walk(os.path.join(source, "src")):
        for name in files:
            if name.endswith(".h"):
                with open(os.path.join(d, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                if "On" not in text:
                    continue
                for m in HANDLER_DECL.finditer(text):
                    if TYPE_BEFORE.search(text, max(0, m.start() - 60), m.start()):
                        names.add(m.group(1))
    return names


def free_names(sources):
    names = set()
    for s in sources:
        for b in s.blocks:
            if b.kind == "function" and b.name and "::" not in b.name:
                p = b.parent
                while p is not None and p.kind == "scope" and not re.search(r"\b(class|struct|union)\b", p.head):
                    p = p.parent
                if p is None:
                    names.add(b.name)
    return names


TOKEN = re.compile(r"\b(this|emit|return|throw|break|continue|else|catch|case|default)\b|\bd->|\{|\}|\(|\)|;|"
                   r"(?<![\w.>:])([A-Za-z_]\w*)(?:\s*::\s*([A-Za-z_]\w*))?\s*(?=\()|"
                   r"(?<![\w])(F[A-Z]\w*)\b")


class Walker:
    """Finds the first code after a call that touches the object, and where a guard is first named."""

    def __init__(self, code, free, locals_):
        self.code, self.free, self.locals = code, free, locals_

    def touches(self, m):
        word, call, qual, member = m.group(1), m.group(2), m.group(3), m.group(4)
        if word in ("this", "emit") or m.group(0) == "d->" or member:
            return True
        if call is None:
            return False
        if qual:
            if call in ("std", "Qt") or call.islower():
                return False
            if call in STATIC_QT:
                return False
            return call.startswith(("T", "Q")) and call[1:2].isupper()
        if call in KEYWORDS or call in self.free or call in self.locals:
            return False
        if re.match(r"q[A-Z]|Q_|Q[A-Z]|T[A-Z]|std$", call):
            return False
        return True

    def first_touch(self, start, end, guards):
        """Walks code[start:end]; returns ('touch'|'end'|None, position)."""
        code = self.code
        depth, floor = 0, 0
        k = start
        if_blocks = []   # depths of the blocks of if statements met after the call
        last_if_end = -1  # where an if statement met after the call ends: an else there may run too
        while k < end:
            m = TOKEN.search(code, k, end)
            if not m:
                return None, end
            tok = m.group(0)
            k = m.end()
            word = m.group(1)
            if tok == "{":
                depth += 1
                continue
            if tok == "}":
                depth -= 1
                if if_blocks and if_blocks[-1] == depth:
                    if_blocks.pop()
                    last_if_end = k
                if depth < floor:
                    floor = depth
                    # Branches that do not run after the call.
                    nxt = re.compile(r"\s*(else|catch)\b").match(code, k, end)
                    while nxt:
                        k = self.skip_branch(nxt.end(), end)
                        nxt = re.compile(r"\s*(else|catch)\b").match(code, k, end)
                continue
            if word == "else":
                if code[last_if_end:m.start()].strip() if last_if_end >= 0 else True:
                    k = self.skip_branch(k, end)
                    continue
                word = "if"
                close = k - 1
            elif m.group(2) in ("if", "while", "for", "switch"):
                open_ = code.find("(", m.start())
                close = matching_paren(code, open_)
                sub = self.first_in(k, close, guards)
                if sub[0]:
                    return sub
                word = "if"
            if word == "if":
                j = close + 1
                while j < end and code[j].isspace():
                    j += 1
                if code.startswith("{", j):
                    if_blocks.append(depth)
                    k = j
                elif re.match(r"(if|while|for|switch)\b", code[j:j + 6]):
                    k = j
                else:
                    # One statement that may run or not: a return in it ends nothing.
                    body_end = statement_end(code, j, end)
                    sub = self.first_in(j, body_end, guards)
                    if sub[0]:
                        return sub
                    k = last_if_end = body_end
                continue
            if word in ("return", "throw") and depth == floor:
                semi = code.find(";", k, end)
                semi = end if semi < 0 else semi
                sub = self.first_in(k, semi, guards)
                return sub if sub[0] else ("end", semi)
            if word in ("break", "continue") and depth == floor:
                # Leaves the innermost switch or loop: on after its closing brace.
                k = self.skip_to_close(k, end)
                floor = depth = depth - 1
                continue
            if self.touches(m):
                return "touch", m.start()
        return None, end

    def first_in(self, start, end, guards):
        for m in TOKEN.finditer(self.code, start, end):
            if self.touches(m):
                return "touch", m.start()
        return None, end

    def skip_branch(self, k, end):
        code = self.code
        while k < end and code[k].isspace():
            k += 1
        if code.startswith("(", k):
            k = matching_paren(code, k) + 1
            while k < end and code[k].isspace():
                k += 1
        if code.startswith("{", k):
            return matching_paren(code, k) + 1
        if re.match(r"if\b", code[k:k + 3]):
            p = code.find("(", k)
            k = matching_paren(code, p) + 1
            return self.skip_branch(k, end)
        semi = code.find(";", k, end)
        return end if semi < 0 else semi + 1

    def skip_to_close(self, k, end):
        depth = 0
        while k < end:
            ch = self.code[k]
            if ch == "{":
                depth += 1
            elif ch == "}":
                if depth == 0:
                    return k + 1
                depth -= 1
            k += 1
        return end


GUARD_DECL = re.compile(r"\b(?:QPointer|QWeakPointer|weak_ptr|T\w*Guard)\b(?:\s*<[^;(){}]*>)?\s+(\w+)\s*[({=;]")
LOCAL_CALLABLE = re.compile(r"\b(?:auto|std::function\s*<[^;{}]*>)\s*&?\s*(\w+)\s*=\s*(?:\[|[\w:]+\s*;|std::move)|"
                            r"std::function\s*<[^;{}]*>\s*&?\s*(\w+)\s*[,)]")


class Site:
    def __init__(self, src, pos, line, kind, verdict, what):
        self.src, self.pos, self.line, self.kind, self.verdict, self.what = src, pos, line, kind, verdict, what

    def text(self):
        return self.src.lines[self.line - 1].strip()


CALL = re.compile(r"(?<![\w~])(?:(\w+)\s*::\s*)?([A-Za-z_]\w*)\s*\(")
QT_LOOPS = re.compile(r"QMessageBox::(information|warning|critical|question|about|aboutQt)$|"
                      r"Q(File|Color|Font|Input)Dialog::get\w+$")
HANDED_NOT = {"move", "swap", "bool", "static_cast", "forward"}


HANDED = re.compile(r"\(\s*F?On[A-Z]")


def calls_of(src, wanted=None):
    """The calls in a function or lambda body of the names wanted, of a Qt dialog's get..., or handing on a
    handler: (match, unit)."""
    if not hasattr(src, "calls"):
        src.calls = []
        code = src.code
        for m in CALL.finditer(code):
            name = m.group(2)
            if name not in wanted and not name.startswith("get") and not HANDED.match(code, m.end() - 1):
                continue
            unit = src.unit_at(m.start())
            if unit is not None:
                src.calls.append((m, unit))
    return src.calls


def is_loop(m, helpers):
    name, qual = m.group(2), m.group(1)
    if name == "exec":
        return True
    if qual and QT_LOOPS.match(qual + "::" + name):
        return True
    return name in helpers and not (qual and qual in STATIC_QT and name != "processEvents")


def analyse(sources, handlers):
    free = free_names(sources)
    by_lib = {}
    sites = []

    # Functions of the scanned sources whose bodies hold a loop site, found to a fixed point. A name joins
    # only when every function of that name holds one, so that a call by name cannot mean another.
    defs = {}
    for s in sources:
        for b in s.blocks:
            if b.kind == "function" and b.name:
                name = b.name.split("::")[-1]
                if not name.startswith("~") and name not in ("exec", "main", "event", "eventFilter") \
                        and not name.endswith("Event"):
                    defs.setdefault(name, []).append(b)
    helpers = set(LOOP_HELPERS)
    wanted = set(defs) | set(handlers) | helpers | {"exec", "Click", "information", "warning", "critical", "question",
                                                    "about", "aboutQt"}
    direct_loopy, callers = set(), {}
    for s in sources:
        for m, unit in calls_of(s, wanted):
            f = outer_function(unit)
            if f is None:
                continue
            if is_loop(m, ()):
                direct_loopy.add(id(f))
            elif not (m.group(1) and m.group(1) in STATIC_QT and m.group(2) != "processEvents"):
                callers.setdefault(m.group(2), set()).add(id(f))
    while True:
        loopy = set(direct_loopy)
        for n in helpers:
            loopy |= callers.get(n, set())
        found = {n for n, ds in defs.items() if n not in helpers and all(id(b) in loopy for b in ds)}
        if not found:
            break
        helpers |= found

    # Functions whose bodies call a handler directly (`Change()` firing OnChange, `DoClose()` firing OnClose):
    # a call of one by name is a handler site, one level deep, when every function of that name is one.
    firing = set()
    for s in sources:
        for m, unit in calls_of(s):
            if m.group(2) in handlers:
                f = outer_function(unit)
                if f is not None:
                    firing.add(id(f))
    handler_functions = {n for n, ds in defs.items() if n not in handlers and all(id(b) in firing for b in ds)}
    # And a call of one of the calling function's own class, or of a base named with it (`TBase::Change(`).
    own_firing = set()
    for ds in defs.values():
        for b in ds:
            if id(b) in firing:
                own_firing.add(qualified_name(b))

    for s in sources:
        code = s.code
        for m, unit in calls_of(s):
            qual, name = m.group(1), m.group(2)
            open_pos = m.end() - 1
            kind = None
            if name in handlers:
                kind = "handler"
            elif name == "Click" and not qual and re.match(r"\(\s*\)", code[open_pos:open_pos + 8]):
                kind = "handler"
            elif name in handler_functions or (qual and f"{qual}::{name}" in own_firing):
                kind = "handler"
            elif not qual and f"{class_of(outer_function(unit))}::{name}" in own_firing:
                kind = "handler"
            elif is_loop(m, helpers):
                kind = "loop"
            elif name not in HANDED_NOT and name not in KEYWORDS and qual != "std":
                handed = re.match(r"\(\s*(F?On[A-Z]\w*)\s*[,)]", code[open_pos:open_pos + 80])
                if handed and handed.group(1) in handlers:
                    kind = "handler"
            if kind is None:
                continue
            close = matching_paren(code, open_pos)
            line = s.line_of(m.start())
            sites.append(Site(s, m.start(), line, kind, judge(s, unit, m.start(), close, line, free), m.group(0)))
        sites.extend(flag_sites(s))
    for site in sites:
        by_lib.setdefault(site.src.library, []).append(site)
    return sites, by_lib, helpers


def judge(s, unit, pos, close, line, free):
    if line in s.lifetime or (line - 1) in s.lifetime:
        return "noted"
    code = s.code
    func = outer_function(unit) or unit
    fstart = func.start
    guards = set(GUARD_DECL.findall(code, fstart, pos)) - {""}
    locals_ = set()
    for m in LOCAL_CALLABLE.finditer(code, fstart, unit.end):
        locals_.update(g for g in m.groups() if g)
    walker = Walker(code, free, locals_)
    stmt_start = max(code.rfind(";", unit.start, pos), code.rfind("{", unit.start, pos),
                     code.rfind("}", unit.start, pos)) + 1
    if re.search(r"\breturn\b", code[stmt_start:pos]):
        # The call's value is returned: only the rest of the return statement comes after it.
        semi = statement_end(code, close + 1, unit.end)
        result = walker.first_in(close + 1, semi, guards)
    else:
        result = first_after(walker, code, pos, close + 1, unit.end, guards, stmt_start)
    # A loop around the call runs its header again after it.
    if result[0] != "touch":
        b = s.block_at(pos)
        while b is not None and b is not unit:
            if re.match(r"\s*(for|while|do)\b", b.head) and header_touches(walker, b.head):
                return "unguarded"
            b = b.parent
        prefix = code[stmt_start:pos]
        if re.match(r"\s*(for|while)\s*\(", prefix) and header_touches(walker, prefix):
            return "unguarded"
    if result[0] == "guard":
        return "guarded"
    if result[0] == "touch":
        return "unguarded"
    return "returns"


def header_touches(walker, text):
    return any(walker.touches(m) for m in TOKEN.finditer(text))


def statement_end(code, k, end):
    """The end of the statement (or block) starting at k."""
    while k < end and code[k].isspace():
        k += 1
    if code.startswith("{", k):
        return matching_paren(code, k) + 1
    depth = 0
    while k < end:
        ch = code[k]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                return k
            depth -= 1
        elif ch == ";" and depth == 0:
            return k + 1
        k += 1
    return end


def first_after(walker, code, pos, start, end, guards, stmt_start):
    """What comes first after the call ending at start: a touch, a guard, or neither."""
    guard_re = re.compile(r"\b(" + "|".join(map(re.escape, sorted(guards))) + r")\b") if guards else None
    touch = None
    after = start
    # A call in the condition of an if or a loop: its branches run after it, whatever they end with.
    head = re.match(r"\s*(?:else\s+)?(if|while|for|switch)\s*\(", code[stmt_start:pos])
    if head:
        close = matching_paren(code, stmt_start + head.end() - 1)
        if close > pos:
            k = statement_end(code, close + 1, end)
            sub = walker.first_in(start, k, guards)
            if sub[0] == "touch":
                touch = sub[1]
            nxt = re.compile(r"\s*else\b").match(code, k, end)
            if nxt and touch is None:
                k2 = statement_end(code, nxt.end(), end)
                sub = walker.first_in(nxt.end(), k2, guards)
                if sub[0] == "touch":
                    touch = sub[1]
                k = k2
            start = k
    if touch is None:
        kind, at = walker.first_touch(start, end, guards)
        if kind == "touch":
            touch = at
    limit = touch if touch is not None else end
    if guard_re:
        g = guard_re.search(code, after, limit)
        if g:
            return "guard", g.start()
    return ("touch", touch) if touch is not None else (None, end)


FLAG_SET = re.compile(r"\b(F[A-Z]\w*|d->\w+)\s*(?:=\s*true\b|\+\+|\+=\s*1\b)|\+\+\s*(?:\w+\s*->\s*)?(F[A-Z]\w*|d->\w+)")
FLAG_CLEAR = re.compile(r"\b(F[A-Z]\w*|d->\w+)\s*(?:=\s*false\b|--|-=\s*1\b)|--\s*(?:\w+\s*->\s*)?(F[A-Z]\w*|d->\w+)")
OWNER = re.compile(r"(\w+)\s*(?:->|\.)\s*$")


def flag_name(code, m):
    """The flag a match sets or clears, with the object it belongs to (`FList->FBusy`)."""
    name = m.group(1) or m.group(2)
    if name.startswith("d->"):
        return name
    start = m.start(1) if m.group(1) else m.start(2)
    owner = OWNER.search(code, max(0, start - 40), start)
    return f"{owner.group(1)}->{name}" if owner else name


def flag_sites(s):
    code = s.code
    result = []
    sets, clears = {}, {}
    for table, pattern in ((sets, FLAG_SET), (clears, FLAG_CLEAR)):
        for m in pattern.finditer(code):
            f = outer_function(s.unit_at(m.start()))
            if f is not None:
                table.setdefault(id(f), []).append((flag_name(code, m), m.start()))
    for f in s.blocks:
        if f.kind != "function" or id(f) not in sets:
            continue
        done = set()
        for name, pos in sets[id(f)]:
            line = s.line_of(pos)
            later = [c for n, c in clears.get(id(f), []) if n == name and c > pos and s.line_of(c) != line]
            if not later or (name, line) in done:
                continue
            done.add((name, line))
            if line in s.flagnote or (line - 1) in s.flagnote:
                verdict = "noted"
            elif all(in_scope_guard(s, c) for c in later):
                verdict = "guarded"
            else:
                verdict = "unguarded"
            result.append(Site(s, pos, line, "flag", verdict, name))
    return result


def in_scope_guard(s, pos):
    b = s.block_at(pos)
    while b is not None and b.kind != "function":
        if b.kind == "lambda" and re.search(r"(qScopeGuard|QScopeGuard|scope_exit|ScopeGuard)\s*(<[^>]*>)?\s*\(?[^;]*$",
                                            b.head):
            return True
        b = b.parent
    return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--list", action="store_true", help="print every site with its verdict")
    ap.add_argument("libraries", nargs="*", default=DEFAULT_LIBRARIES)
    args = ap.parse_args()
    source = os.path.abspath(args.source)

    sources = []
    for lib in dict.fromkeys(list(args.libraries) + DEFAULT_LIBRARIES):
        if not os.path.isdir(os.path.join(source, "src", lib)):
            print(f"checkhandlersites: no library src/{lib}", file=sys.stderr)
            return 2
        for path, rel in library_files(source, lib):
            sources.append(Source(path, rel, lib))
    handlers = handler_names(source, sources)
    sites, by_lib, helpers = analyse(sources, handlers)
    sites = [x for x in sites if x.src.library in args.libraries]
    sites.sort(key=lambda x: (x.src.rel, x.line))

    bad = [x for x in sites if x.verdict == "unguarded"]
    if args.list:
        for x in sites:
            print(f"{x.src.rel}:{x.line}: {x.kind}: {x.verdict}: {x.text()}")
    for x in bad:
        print(f"{x.src.rel}:{x.line}: {x.kind}: {x.text()}")
    print("library      sites  guarded  noted  returning  unguarded   (handler/loop/flag)")
    for lib in args.libraries:
        ls = by_lib.get(lib, [])
        count = lambda v: sum(1 for x in ls if x.verdict == v)
        kinds = "/".join(str(sum(1 for x in ls if x.kind == k)) for k in ("handler", "loop", "flag"))
        print(f"{lib:<12} {len(ls):>5}  {count('guarded'):>7}  {count('noted'):>5}  {count('returns'):>9}  "
              f"{count('unguarded'):>9}   ({kinds})")
    if bad:
        print(f"{len(bad)} sites touch the object after a handler or nested loop without a guard or a "
              "'// lifetime:' note, or set a flag by hand without a scope guard or a '// flag:' note")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
