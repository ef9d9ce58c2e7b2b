// Anchor for libraries made only of archives.
