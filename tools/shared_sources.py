"""Finds the public source tables kept in shared/data/ beside (above) the repository."""
import os


def find_shared_file(start, relative):
    """The first folder/shared/data/<relative> that exists, from start upwards; None when there is none."""
    folder = os.path.abspath(start)
    while True:
        candidate = os.path.join(folder, "shared", "data", relative)
        if os.path.exists(candidate):
            return candidate
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent
