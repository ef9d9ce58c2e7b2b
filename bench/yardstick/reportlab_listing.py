#!/usr/bin/python3
"""The yardstick for the labour-list benchmark: the same listing (eight
columns of labour records on A4 with a page header and footer) written by
ReportLab, the common Python PDF toolkit, from the same number of rows.

    /usr/bin/python3 bench/yardstick/reportlab_listing.py [ROWS] [OUT.pdf]

Prints rows, seconds, rows per second and the peak resident memory in MiB.
Needs Debian's python3-reportlab (scripts/setup.sh installs it).
"""
import resource
import sys
import time

try:
    from reportlab.lib.pagesizes import A4
    from reportlab.pdfgen import canvas
except ImportError:
    sys.exit("reportlab is not installed (Debian package python3-reportlab)")

MM = 72 / 25.4


def rows(n):
    # The same shape as the benchmark's generated labour records.
    for i in range(n):
        yield (f"L{i:06d}", f"Labour operation {i}", "Hourly", "0.00",
               f"{10 + i % 90}.0000", f"{12 + i % 90}.0000", "0.00")


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/reportlab_listing.pdf"
    start = time.perf_counter()
    c = canvas.Canvas(out, pagesize=A4)
    width, height = A4
    top, bottom, line = height - 30 * MM, 20 * MM, 6.35 * MM
    cols = [(13 * MM, "l"), (40 * MM, "l"), (110 * MM, "l"), (140 * MM, "r"), (160 * MM, "r"),
            (180 * MM, "r"), (197 * MM, "r")]
    page = 0

    def header():
        nonlocal page
        page += 1
        c.setFont("Helvetica-Bold", 14)
        c.drawString(13 * MM, height - 15 * MM, "Labour list")
        c.setFont("Helvetica-Bold", 8)
        for (x, align), caption in zip(cols, ["Code", "Description", "Method", "Per", "Cost rate",
                                              "Sell rate", "Min. charge"]):
            (c.drawString if align == "l" else c.drawRightString)(x, height - 25 * MM, caption)
        c.line(13 * MM, height - 26.5 * MM, 197 * MM, height - 26.5 * MM)
        c.setFont("Helvetica", 8)
        c.drawString(13 * MM, 10 * MM, "ADM")
        c.drawRightString(197 * MM, 10 * MM, f"Page {page}")

    header()
    y = top
    for r in rows(n):
        if y < bottom:
            c.showPage()
            header()
            y = top
        for (x, align), text in zip(cols, r):
            (c.drawString if align == "l" else c.drawRightString)(x, y, text)
        y -= line
    c.save()
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"reportlab rows={n} seconds={seconds:.2f} rows_per_second={n / seconds:.0f} peak_mib={peak:.1f}")


if __name__ == "__main__":
    main()
