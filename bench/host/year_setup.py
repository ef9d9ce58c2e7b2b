"""The year data (year_data.py) as the whole-process benchmarks lay it out: on the demo's database file in a data
folder of its own, taken again where a kept folder holds it, and on a database of a private cluster."""
import os, subprocess

from whole_process import PY, demo

YEAR_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'year_data.py')


def file_year(tolvan, work, factor):
    """The data folder of the factor's year under `work`, its database file made unless it is there."""
    data = os.path.join(work, f'year{factor:g}')
    if not os.path.exists(os.path.join(data, 'tolvan.db')):
        demo(tolvan, data)
        subprocess.run([PY, YEAR_DATA, '--data', data, '--factor', f'{factor:g}'], check=True)
    return data


def server_year(tolvan, server, name, folder, factor):
    """The factor's year in the server's database `name`, made anew, with the data folder `folder` its settings
    name."""
    server.sql('postgres', f'DROP DATABASE IF EXISTS {name}')
    server.sql('postgres', f'CREATE DATABASE {name}')
    demo(tolvan, folder, '--database', server.url(name))
    subprocess.run([PY, YEAR_DATA, '--database', server.url(name), '--factor', f'{factor:g}'], check=True)
