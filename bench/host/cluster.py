"""The PostgreSQL cluster the whole-process benchmarks run their server cases on."""
import glob, os, pwd, subprocess


def core_set(spec):
    """The cores a taskset list names ("0,1", "2-5,8")."""
    cores = set()
    for part in spec.split(','):
        lo, _, hi = part.partition('-')
        cores.update(range(int(lo), int(hi or lo) + 1))
    return cores


class Server:
    """A PostgreSQL cluster of the benchmark's own: a Unix socket in a scratch folder, no TCP port, trusted local
    logins. Run as root, the cluster belongs to "nobody" (the server refuses root). A folder that holds a cluster
    already (a kept one) is started as it is."""

    def __init__(self, root):
        self.root = root
        self.bin = None
        self.running = False
        bins = sorted(glob.glob('/usr/lib/postgresql/*/bin/initdb'))
        if not bins:
            self.why = 'no PostgreSQL server programs under /usr/lib/postgresql'
            return
        self.bin = os.path.dirname(bins[-1])
        self.why = None

    def _as_owner(self):
        if os.geteuid() != 0:
            return None
        pw = pwd.getpwnam('nobody')

        def drop():
            os.setgroups([])
            os.setgid(pw.pw_gid)
            os.setuid(pw.pw_uid)
        return drop, pw

    def start(self, away_from=None, cores=None, settings=''):
        """Makes the cluster (unless its folder holds one) and starts it. With `away_from` (the timing cores, as
        taskset takes them), its processes run on the machine's other cores, as a shop's server runs on a machine
        of its own, so that no work of the server's meets the client's on the cores being timed (unpinned where no
        other core is left); `cores` names the cores they run on instead. `settings` are lines for a new cluster's
        postgresql.conf."""
        owner = self._as_owner()
        if owner:
            # The cluster's owner passes through the scratch folder to its own.
            os.chmod(os.path.dirname(self.root), 0o711)
        data = os.path.join(self.root, 'data')
        fresh = not os.path.exists(os.path.join(data, 'PG_VERSION'))
        if fresh:
            os.makedirs(self.root)
            os.chmod(self.root, 0o755)
            if owner:
                os.chown(self.root, owner[1].pw_uid, owner[1].pw_gid)
        run = dict(capture_output=True, cwd=self.root, preexec_fn=owner[0] if owner else None)
        if fresh:
            r = subprocess.run([os.path.join(self.bin, 'initdb'), '-D', data, '-U', 'tolvan', '-E', 'UTF8',
                                '--locale=C', '--auth=trust', '--no-sync', '--no-instructions'], **run)
            if r.returncode != 0:
                self.why = 'initdb failed: ' + r.stderr.decode(errors='replace').strip()[-200:]
                return False
            with open(os.path.join(data, 'postgresql.conf'), 'a') as conf:
                conf.write(f"\nlisten_addresses = ''\nunix_socket_directories = '{self.root}'\nfsync = off\n"
                           'synchronous_commit = off\nfull_page_writes = off\nshared_buffers = 32MB\n'
                           'max_locks_per_transaction = 512\n' + settings)
        pin = []
        if cores:
            pin = ['taskset', '-c', cores]
        elif away_from:
            others = sorted(set(os.sched_getaffinity(0)) - core_set(away_from))
            if others:
                pin = ['taskset', '-c', ','.join(map(str, others))]
        r = subprocess.run([*pin, os.path.join(self.bin, 'pg_ctl'), '-D', data, '-l', os.path.join(self.root, 'log'),
                            '-w', 'start'], **run)
        if r.returncode != 0:
            self.why = 'the server did not start'
            return False
        self.running = True
        self.owner = owner
        return True

    def url(self, database):
        return f'postgresql://tolvan@/{database}?host={self.root}'

    def _psql(self, database):
        return [os.path.join(self.bin, 'psql'), '-X', '-q', '-v', 'ON_ERROR_STOP=1', '-h', self.root, '-U', 'tolvan',
                '-d', database]

    def sql(self, database, text):
        subprocess.run([*self._psql(database), '-c', text], check=True, capture_output=True)

    def rows(self, database, text):
        """The rows of a query, each a list of its values as text."""
        out = subprocess.run([*self._psql(database), '-At', '-F', '\t', '-c', text], check=True, capture_output=True,
                             text=True).stdout
        return [line.split('\t') for line in out.splitlines()]

    def stop(self, mode='immediate'):
        """Stops the cluster; `mode` "fast" leaves a kept one with all it wrote, to start again as it is."""
        if self.running:
            subprocess.run([os.path.join(self.bin, 'pg_ctl'), '-D', os.path.join(self.root, 'data'), '-m', mode, '-w',
                            'stop'], capture_output=True, cwd=self.root,
                           preexec_fn=self.owner[0] if self.owner else None)
            self.running = False
