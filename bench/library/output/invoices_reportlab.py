"""Batch-document yardstick: N one-page invoices, each its own PDF (letterhead, address block, five lines with
quantities and prices, net, tax, total, footer), with ReportLab.   /usr/bin/python3 invoices_reportlab.py N OUTDIR"""
import sys, os
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas
n, out = int(sys.argv[1]), sys.argv[2]
os.makedirs(out, exist_ok=True)
W, H = A4
for i in range(n):
    c = canvas.Canvas(os.path.join(out, f"{1000+i}.pdf"), pagesize=A4, pageCompression=1)
    c.setTitle(f"Invoice {1000+i}"); c.setAuthor("Tolvan")
    c.setFont("Helvetica-Bold", 16); c.drawString(40, H - 60, "Northern Print Ltd")
    c.setFont("Helvetica", 9)
    for k, t in enumerate(("12 Mill Lane", "Leeds LS1 4AB", "VAT GB123456789")): c.drawString(40, H - 78 - 11 * k, t)
    c.setFont("Helvetica-Bold", 12); c.drawString(400, H - 60, f"INVOICE {1000+i}")
    c.setFont("Helvetica", 9)
    for k, t in enumerate((f"Client {i % 97} Ltd", "Unit 7, Park Road", "Bradford BD2 1XY")): c.drawString(40, H - 150 - 11 * k, t)
    y = H - 220; c.setFont("Helvetica-Bold", 9)
    for x, t in ((40, "Qty"), (90, "Description"), (400, "Unit price"), (500, "Amount")): c.drawString(x, y, t)
    c.setFont("Helvetica", 9); net = 0
    for k in range(5):
        y -= 14; q = 500 * (k + 1); p = 0.042 + 0.01 * k; a = q * p; net += a
        c.drawString(40, y, f"{q:,}"); c.drawString(90, y, f"A5 leaflets, 4 colour, job {5000 + i} part {k + 1}")
        c.drawRightString(450, y, f"{p:.4f}"); c.drawRightString(550, y, f"{a:,.2f}")
    tax = round(net * 0.2, 2)
    for k, (t, v) in enumerate((("Net", net), ("VAT 20%", tax), ("Total", net + tax))):
        c.drawString(400, y - 30 - 14 * k, t); c.drawRightString(550, y - 30 - 14 * k, f"{v:,.2f}")
    c.setFont("Helvetica", 7); c.drawString(40, 30, "Payment due within 30 days. Thank you for your business.")
    c.showPage(); c.save()
