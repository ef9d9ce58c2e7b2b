#!/usr/bin/python3
"""The yardstick for labour_bench: the same labour rows listed to PDF with
ReportLab (Debian's python3-reportlab), one line a record, page header and
page number, timed and with the process's peak memory.

    /usr/bin/python3 bench/library/labour_reportlab.py 100000

The rows are made as labour_bench makes them (two in three belong to the
listed company); only the listed company's rows are drawn.
"""
import resource
import sys
import tempfile
import time
from pathlib import Path

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfgen import canvas


def rows(count):
    for i in range(count):
        if i % 3 == 0:
            continue  # another company's record
        yield (i + 1, "L%07d" % (i + 1), "Labour operation for the benchmark listing", "Hourly", 1 + i % 6)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    out = Path(tempfile.gettempdir()) / "labour_reportlab.pdf"
    start = time.perf_counter()
    c = canvas.Canvas(str(out), pagesize=A4)
    width, height = A4
    top, bottom, step = height - 20 * mm, 15 * mm, 4.5 * mm
    page = 1
    y = None
    for seq, code, desc, method, dept in rows(count):
        if y is None or y < bottom:
            if y is not None:
                c.drawRightString(width - 15 * mm, 8 * mm, "Page %d" % page)
                c.showPage()
                page += 1
            c.setFont("Helvetica-Bold", 10)
            c.drawString(15 * mm, height - 12 * mm, "Labour list")
            c.setFont("Helvetica", 8)
            y = top
        c.drawString(15 * mm, y, code)
        c.drawString(40 * mm, y, desc)
        c.drawString(130 * mm, y, method)
        c.drawRightString(170 * mm, y, str(dept))
        c.drawRightString(195 * mm, y, str(seq))
        y -= step
    c.drawRightString(width - 15 * mm, 8 * mm, "Page %d" % page)
    c.save()
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("reportlab rows=%d seconds=%.3f records_per_s=%.0f peak_MiB=%.1f pdf_KiB=%.0f"
          % (count, seconds, count / seconds, peak, out.stat().st_size / 1024.0))
    out.unlink()


if __name__ == "__main__":
    main()
