// Keeps the tools library non-empty before any server lands.
