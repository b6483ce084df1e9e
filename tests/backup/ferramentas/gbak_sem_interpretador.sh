#!/nao/existe/interpretador
# Stand-in for gbak that the system cannot start: its interpreter does not exist.
