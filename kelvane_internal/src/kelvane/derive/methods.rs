//! The projection methods: what their template call needs of the item's arguments.

use crate::syntax::{Ident, Span};

/// The name of `project_replace`, at `span`, the argument's, where the compiler reports the
/// bounds of the method.
///
/// It resolves as the call site does: the argument may come from a macro's caller, whose names
/// the method's callers see.
pub(super) fn replace_name(span: Span) -> Ident {
    Ident::new("project_replace", Span::call_site().located_at(span))
}
