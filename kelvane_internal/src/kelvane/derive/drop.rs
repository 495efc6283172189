//! The `Drop` items: a guard against a plain `Drop` impl, or the `Drop` impl that calls the pinned drop routine.

use super::super::args::DropMode;
use super::context::Context;
use super::markers::Marker;
use crate::syntax::{Ident, Span, TokenStream};

/// The guard against a user's `impl Drop`, or with `PinnedDrop` the `Drop` impl that pins `self`.
pub(super) fn make_drop_impl(cx: &Context<'_>) -> TokenStream {
    match cx.drop_mode {
        DropMode::Glue => drop_guard(cx),
        DropMode::Routine(span) => pinned_drop_impl(cx, span),
        DropMode::Conflicting(span) => cx.marker_impl(Marker::PinnedDrop, span),
    }
}

/// The `Drop` impl that hands a pinned `self` to the user's `PinnedDrop::drop`, and the marker
/// that lets the `#[pinned_drop]` impl exist.
fn pinned_drop_impl(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = cx.krate_at(span);
    let orig_ident = cx.item.name;
    let generics = cx.item.generics;
    let (impl_generics, ty_generics) = (generics.impl_generics(), generics.ty_generics());
    let where_clause = generics.where_tokens();
    let unsafe_token = Ident::new("unsafe", Span::call_site());
    let marker = cx.marker_impl(Marker::PinnedDrop, span);
    quote_spanned! { span =>
        impl #impl_generics #krate::__private::Drop for #orig_ident #ty_generics #where_clause {
            #[allow(clippy::missing_inline_in_public_items)]
            fn drop(&mut self) {
                #unsafe_token {
                    let __pinned_self = #krate::__private::Pin::new_unchecked(self);
                    #krate::__private::PinnedDrop::drop(__pinned_self);
                }
            }
        }
        #marker
    }
}

/// The impl that a user's `impl Drop` makes overlap with the runtime crate's impl for every
/// type with a `Drop` impl.
///
/// It is written at the item's name, so that the conflict is reported there.
fn drop_guard(cx: &Context<'_>) -> TokenStream {
    let orig_ident = cx.item.name;
    let span = orig_ident.span();
    let krate = cx.krate_at(span);
    let generics = cx.item.generics;
    let (impl_generics, ty_generics) = (generics.impl_generics(), generics.ty_generics());
    let where_clause = generics.where_tokens();
    quote_spanned! { span =>
        #[doc(hidden)]
        impl #impl_generics #krate::__private::UsePinnedDropInsteadOfDrop
            for #orig_ident #ty_generics #where_clause
        {
            const NOT_SPECIALIZED: () = ();
        }
    }
}
