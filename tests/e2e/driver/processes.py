# processes.py -- every process the driver starts (X servers, the game, tools
# run in the background) is kept in one list and stopped again by its id.
import atexit
import signal
import subprocess
import sys

_live_processes = []                 # every process we started, for cleanup


def spawn(args, **kwargs):
    proc = subprocess.Popen(args, **kwargs)
    _live_processes.append(proc)
    return proc


def stop_process(proc, grace=3.0):
    if proc.poll() is None:
        try:
            proc.terminate()
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        except ProcessLookupError:
            pass
    if proc in _live_processes:
        _live_processes.remove(proc)


def stop_all_processes():
    # The game first, the X servers last (they were started first).
    for proc in reversed(list(_live_processes)):
        stop_process(proc)


def _on_signal(signum, _frame):
    stop_all_processes()
    sys.exit(128 + signum)


atexit.register(stop_all_processes)
signal.signal(signal.SIGTERM, _on_signal)
signal.signal(signal.SIGINT, _on_signal)
