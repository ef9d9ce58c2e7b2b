"""The year data (year_data.py) as the whole-process benchmarks lay it out: on the demo's database file in a data
folder of its own, taken again where a kept folder holds it, and on a database of a private cluster, taken again
where a kept cluster holds it."""
import os, shutil, subprocess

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


def server_name(factor):
    """The database of the factor's year on a cluster."""
    return 'year' + f'{factor:g}'.replace('.', '_')


def kept_server_year(tolvan, server, work, factor, loaded_hook=None):
    """The factor's year on the started cluster `server`, taken again where it holds the whole year (a mark
    beside the data folder says so once `loaded_hook(name)`, when given, has run on the new database), made
    anew otherwise: the database's name and the data folder its settings name, under `work`. A database taken
    again is vacuumed and analysed first: the runs before inserted and deleted rows (their tags), and a shop's
    server clears them away as it runs, where a cluster kept here runs only while it measures."""
    name = server_name(factor)
    folder = os.path.join(work, f'server-{name}')
    loaded = os.path.join(folder, 'loaded')
    there = server.rows('postgres', f"SELECT 1 FROM pg_database WHERE datname = '{name}'")
    if there and os.path.exists(loaded):
        server.sql(name, 'VACUUM ANALYZE')
        return name, folder
    shutil.rmtree(folder, ignore_errors=True)
    server_year(tolvan, server, name, folder, factor)
    if loaded_hook:
        loaded_hook(name)
    open(loaded, 'w').close()
    return name, folder
