//! The `Drop` items: a guard against a plain `Drop` impl, or the `Drop` impl that calls the pinned drop routine.

use proc_macro2::{Span, TokenStream};
use quote::{quote, quote_spanned};
use syn::Token;

use super::context::Context;

/// The guard against a user's `impl Drop`, or with `PinnedDrop` the `Drop` impl that pins `self`.
pub(super) fn make_drop_impl(cx: &Context<'_>) -> TokenStream {
    match cx.pinned_drop {
        Some(span) => pinned_drop_impl(cx, span),
        None => drop_guard(cx),
    }
}

/// The `Drop` impl that hands a pinned `self` to the user's `PinnedDrop::drop`.
fn pinned_drop_impl(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = cx.krate_at(span);
    let orig_ident = cx.item.name;
    let (impl_generics, ty_generics, where_clause) = cx.item.generics.split_for_impl();
    let unsafe_token = <Token![unsafe]>::default();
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
    }
}

/// The guard impl that a user's `impl Drop` makes overlap, and an empty `PinnedDrop` impl.
fn drop_guard(cx: &Context<'_>) -> TokenStream {
    let krate = &cx.krate;
    let orig_ident = cx.item.name;
    let (impl_generics, ty_generics, where_clause) = cx.item.generics.split_for_impl();
    quote! {
        impl #impl_generics #krate::__private::MustNotImplDrop for #orig_ident #ty_generics #where_clause {
            const NOT_SPECIALIZED: () = ();
        }
        #[doc(hidden)]
        impl #impl_generics #krate::__private::PinnedDrop for #orig_ident #ty_generics #where_clause {
            unsafe fn drop(self: #krate::__private::Pin<&mut Self>) {}
        }
    }
}
