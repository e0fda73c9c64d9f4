#!/usr/bin/env python3
"""Checks, without the Windows build, what the resource generator makes of
the core's format table: that it reads the table the compiler reads, writes
one list record for each entry, and refuses with the line's number what it
cannot read; and that the read-mes give the table's number of formats.

usage: check_format_table.py PRINT_FORMAT_TABLE SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

PRINT_TOOL = SOURCE_DIR = gen_dlginit = None

RECORD = re.compile(r'    (IDC_\w+), DLGINIT_CB_ADDSTRING, (\d+)L, "((?:\\[0-7]{3})+)",  // (\w+ \d+)')


def source(*parts):
    return os.path.join(SOURCE_DIR, *parts)


def script_records(script):
    """(control, byte count, data, comment) of every list record of a
    generated resource script."""
    records = []
    for match in map(RECORD.fullmatch, script.split("\n")):
        if match:
            data = bytes(int(octal, 8) for octal in match.group(3).split("\\")[1:])
            records.append((match.group(1), int(match.group(2)), data, match.group(4)))
    return records


class FormatTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(source("core", "paper_formats.h"), encoding="utf-8") as f:
            cls.header = f.read()
        printed = subprocess.run([PRINT_TOOL], capture_output=True, check=True).stdout.decode("utf-8")
        lines = [line.split("\t") for line in printed.splitlines()]
        cls.placeholder = [fields[1] for fields in lines if fields[0] == "placeholder"]
        cls.sides = [fields[1] for fields in lines if fields[0] == "side"]
        cls.rows = [(fields[1], float(fields[2]), float(fields[3])) for fields in lines if fields[0] == "format"]

    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.header_path = os.path.join(scratch.name, "paper_formats.h")
        self.output_path = os.path.join(scratch.name, "main_dlginit.rc")

    def generate_from(self, header_text):
        """Runs the generator as the build does, on `header_text`: its exit
        code, its error text and the script it wrote (None for none)."""
        with open(self.header_path, "w", encoding="utf-8") as f:
            f.write(header_text)
        run = subprocess.run([sys.executable, source("res", "gen_dlginit.py"), self.header_path, self.output_path],
                             capture_output=True, text=True)
        if not os.path.exists(self.output_path):
            return run.returncode, run.stderr, None
        with open(self.output_path, encoding="ascii") as f:
            return run.returncode, run.stderr, f.read()

    def test_generator_reads_what_the_compiler_reads(self):
        placeholder, sides, rows = gen_dlginit.read_tables(source("core", "paper_formats.h"))
        self.assertEqual([placeholder], self.placeholder)
        self.assertEqual(sides, self.sides)
        self.assertEqual(rows, self.rows)

    def test_script_has_one_record_for_each_list_entry(self):
        code, error, script = self.generate_from(self.header)
        self.assertEqual(code, 0, error)
        expected = [("IDC_SIDE", text, f"side {index}") for index, text in enumerate(self.sides)]
        formats = self.placeholder + [name for name, _, _ in self.rows]
        expected += [("IDC_FORMAT", text, f"format {index}") for index, text in enumerate(formats)]
        records = script_records(script)
        for control, count, data, comment in records:
            with self.subTest(comment):
                self.assertEqual(count, len(data))
                self.assertTrue(data.endswith(b"\0") and b"\0" not in data[:-1], data)
        self.assertEqual([(control, data[:-1].decode("gbk"), comment) for control, _, data, comment in records],
                         expected)
        self.assertTrue(script.endswith("\n    0\nEND\n"), "a zero word ends the data")

    def test_generator_refuses_what_it_cannot_read(self):
        a4 = '    {u"A4", 21.0, 29.7},\n'
        a5 = '    {u"A5", 14.8, 21.0},\n'
        self.assertIn(a4 + a5, self.header)
        a4_line = self.header[:self.header.index(a4)].count("\n") + 1
        a4_entry = 1 + [name for name, _, _ in self.rows].index("A4")
        not_a_row = f"paper_formats.h:{a4_line}: not a row of PAPER_FORMATS"
        cases = [
            ("a row on two lines", self.header.replace(a4, '    {u"A4",\n     21.0, 29.7},\n'), not_a_row),
            ("two rows on a line", self.header.replace(a4 + a5, a4.rstrip("\n") + a5.lstrip()), not_a_row),
            ("a row inside a block comment", self.header.replace(a4, "/*" + a4.rstrip("\n") + "*/\n"), not_a_row),
            ("an escape in a name", self.header.replace('u"A4"', 'u"A4\\u00d7"'), not_a_row),
            ("a size that is not a plain number", self.header.replace("21.0, 29.7", "21.0, 2.97e1"), not_a_row),
            ("a name GBK cannot write", self.header.replace('u"A4"', 'u"A4 \U0001F4C4"'),
             f"format {a4_entry} ('A4 \U0001F4C4') has a character GBK cannot write"),
            ("no placeholder", re.sub(r".*FORMAT_PLACEHOLDER = .*\n", "", self.header),
             "expected one line FORMAT_PLACEHOLDER"),
            ("no side list", re.sub(r".*SIDE_TEXTS\[\] = .*\n", "", self.header), "expected one line SIDE_TEXTS"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                self.assertNotEqual(text, self.header)
                code, error, script = self.generate_from(text)
                self.assertNotEqual(code, 0)
                self.assertIn(message, error)
                self.assertIsNone(script, "nothing is written from a table the generator refuses")

    def test_comments_in_the_table_change_nothing(self):
        a4 = '    {u"A4", 21.0, 29.7},\n'
        commented = self.header.replace(a4, "    // the international sizes\n\n" +
                                        a4.rstrip("\n") + "  // 210 x 297 mm\n")
        self.assertNotEqual(commented, self.header)
        results = [self.generate_from(text) for text in (self.header, commented)]
        self.assertEqual(results[0][0], 0, results[0][1])
        self.assertEqual(results[1], results[0])

    def test_read_mes_give_the_number_of_formats(self):
        sentences = [
            ("README.md", r"from (\d+) book, newspaper and A/B paper formats"),
            (os.path.join("dist-files", "README.txt"), r"内置 (\d+) 种报纸、书籍开本和 A/B 系列纸张尺寸"),
            (os.path.join("dist-files", "README.txt"), r"It knows (\d+) newspaper, book and A/B paper formats"),
        ]
        for path, sentence in sentences:
            with self.subTest(path=path, sentence=sentence):
                with open(source(path), encoding="utf-8") as f:
                    numbers = re.findall(sentence, f.read().replace("\n", " "))
                self.assertEqual(numbers, [str(len(self.rows))],
                                 f"{path} gives the number of rows of PAPER_FORMATS once, in this sentence")


if __name__ == "__main__":
    PRINT_TOOL, SOURCE_DIR = sys.argv[1], sys.argv[2]
    sys.path.insert(0, source("res"))
    import gen_dlginit  # noqa: E402,F811
    unittest.main(argv=sys.argv[:1], verbosity=1)
