//! The `#[kelvane]` attribute, the derive that it hands the item to, and the attribute that
//! cleans up after the derive.

mod args;
mod attribute;
mod derive;
mod marker;

#[cfg(test)]
pub(crate) use self::args::crate_path;
#[cfg(test)]
pub(crate) use self::marker::PinMarker;

use crate::syntax::{Error, TokenStream};

/// Expands `#[kelvane(args)]` on `input`: the rewritten item, or only the compile errors.
pub(crate) fn attribute(args: &TokenStream, input: TokenStream) -> TokenStream {
    attribute::parse_attribute(args, input).unwrap_or_else(Error::into_compile_error)
}

/// Expands the hidden derive on `input`: the projection items, or the compile errors and the
/// marker impls that the user's impls for the arguments need.
pub(crate) fn derive(input: TokenStream) -> TokenStream {
    derive::parse_derive(input)
}

/// Expands the hidden argument attribute `__private::pin(args)` on `input` once the derive has
/// run: the item without its field markers.
pub(crate) fn remove_markers(args: TokenStream, input: TokenStream) -> TokenStream {
    attribute::remove_markers(args, input)
}
