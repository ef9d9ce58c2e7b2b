"""Yardstick for the labour-list benchmark: the labour list of a tolvan database (LABOUR joined to DEPT,
company 0 and 1, in Sequence order) drawn with ReportLab (Debian python3-reportlab): header, column titles,
a detail line per record, footer with page numbers.   /usr/bin/python3 bench/library/labour_yardstick.py DATA/tolvan.db out.pdf"""
import sqlite3, sys
from reportlab.lib.pagesizes import A4
from reportlab.pdfgen import canvas
db, out = sys.argv[1], sys.argv[2]
con = sqlite3.connect(db)
rows = con.execute("""select L.Code, L.Description, D.Name, L.Method, L.CostRate1, L.SellRate1
                      from LABOUR L left join DEPT D on D.DeptID = L.DeptID
                      where L.CompanyNo in (0, 1) order by L.Sequence""")
c = canvas.Canvas(out, pagesize=A4, pageCompression=1)
W, H = A4
page = 0
def header():
    global page
    page += 1
    c.setFont("Helvetica-Bold", 14); c.drawString(40, H - 50, "Labour list")
    c.setFont("Helvetica-Bold", 9)
    for x, t in ((40, "Code"), (110, "Description"), (330, "Department"), (420, "Method"), (520, "Rate")):
        c.drawString(x, H - 75, t)
    c.line(40, H - 80, W - 40, H - 80)
    c.setFont("Helvetica", 9)
def footer():
    c.setFont("Helvetica", 8); c.drawRightString(W - 40, 30, f"Page {page}")
header(); y = H - 95
for code, desc, dept, method, cost, sell in rows:
    if y < 50:
        footer(); c.showPage(); header(); y = H - 95
    c.drawString(40, y, code); c.drawString(110, y, desc[:40]); c.drawString(330, y, dept or "")
    c.drawString(420, y, method); c.drawRightString(570, y, f"{sell/10000:,.2f}")
    y -= 12
footer(); c.save()
